/*
 * Provides the drawing and picture-loading helpers that controls build on. A TColor may stand for
 * a palette entry, so ColorToRGB has to resolve it before its channels are read. The line,
 * gradient and key-colour routines are the base on which button faces, greyed bitmaps and menu
 * items are painted. Resource pictures are decoded once and kept in a table under a mutex; the
 * lazy icon engine reads its files on first use and draws on the same table. Rectangles are taken
 * with exclusive right and bottom edges.
 */
#include "Gui.h"

#include "graphics/PictureDecoder.h"
#include "system/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QKeySequence>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QResource>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitLibraryResourcesOnce()
{
    Q_INIT_RESOURCE(LibraryResources);
}

namespace {
const QString AppResourcesFileName = QStringLiteral("AppResources.rcc");
const QString CheckGlyphName = QStringLiteral("BMP_CHECK_GREEN_12X12");
const QString ProhibitedCursorName = QStringLiteral("CUR_PROHIBITED");
const QString SeparatorCaption = QStringLiteral("-");

// The palette colour that stands for one system colour.
QColor SystemColor(int Index)
{
    // The palette is read on each call, so a change of theme takes effect at the next painting.
    // Several indexes share a colour, as 2, 13 and 29 do, and an index without a case gets the
    // window colour.
    const QPalette app = QGuiApplication::palette();
    switch (Index) {
    case 0:
        return app.color(QPalette::Button);
    case 2:
    case 13:
    case 29:
        return app.color(QPalette::Highlight);
    case 4:
        // Menus may have a palette of their own, so their colours come from the one set for QMenu,
        // not from the general one.
        return QApplication::palette("QMenu").color(QPalette::Window);
    case 5:
        return app.color(QPalette::Base);
    case 7:
        return QApplication::palette("QMenu").color(QPalette::WindowText);
    case 8:
        return app.color(QPalette::Text);
    case 14:
        return app.color(QPalette::HighlightedText);
    case 15:
        return app.color(QPalette::Button);
    case 16:
        return app.color(QPalette::Dark);
    case 17:
        return app.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return app.color(QPalette::ButtonText);
    case 20:
        return app.color(QPalette::Light);
    case 21:
        return app.color(QPalette::Shadow);
    case 22:
        return app.color(QPalette::Midlight);
    case 23:
        return app.color(QPalette::ToolTipText);
    case 24:
        return app.color(QPalette::ToolTipBase);
    case 30:
        return QApplication::palette("QMenuBar").color(QPalette::Window);
    default:
        return app.color(QPalette::Window);
    }
}

int Channel(double Value)
{
    // Interpolated values are fractions; they are rounded to the nearest whole number, 127.6 to
    // 128, and kept within a byte, because qRgb would cut off higher bits.
    return std::clamp(static_cast<int>(std::nearbyint(Value)), 0, 255);
}

int Right(const QRect& Rect)
{
    // QRect::right() is x + width - 1. For x 10 and width 5 this gives 15, the first column
    // outside, where right() gives 14.
    return Rect.x() + Rect.width();
}

int Bottom(const QRect& Rect)
{
    return Rect.y() + Rect.height();
}

// The outline of a rectangle (Left, Top, Right, Bottom) with a one-pixel pen: Left..Right - 1 by
// Top..Bottom - 1.
void FrameRectangle(QPainter& DC, int L, int T, int R, int B, const QColor& Color)
{
    // An empty rectangle has to be left out here: with B equal to T the lower line would land at T
    // - 1, outside it.
    if (R - L < 1 || B - T < 1)
        return;
    DrawHLine(DC, L, R, T, Color);
    DrawHLine(DC, L, R, B - 1, Color);
    DrawVLine(DC, L, T, B, Color);
    DrawVLine(DC, R - 1, T, B, Color);
}

// A dotted focus rectangle, one pixel on and one off.
void DrawFocusRectangle(QPainter& DC, int L, int T, int R, int B)
{
    const QColor color(Qt::black);
    // Each edge starts its dots at L or T, so a width of 10 gets five dots, at offsets 0, 2, 4, 6
    // and 8.
    for (int x = L; x < R; x += 2) {
        DC.fillRect(QRect(x, T, 1, 1), color);
        DC.fillRect(QRect(x, B - 1, 1, 1), color);
    }
    for (int y = T; y < B; y += 2) {
        DC.fillRect(QRect(L, y, 1, 1), color);
        DC.fillRect(QRect(R - 1, y, 1, 1), color);
    }
}

bool IsKey(QRgb Pixel, TColor Key)
{
    // Alpha takes no part in the comparison. Key must be a plain RGB value, since its channels are
    // read without resolving a system colour.
    return qRed(Pixel) == GetRValue(Key) && qGreen(Pixel) == GetGValue(Key) && qBlue(Pixel) == GetBValue(Key);
}

// Greys the pixels (0..Width, 0..Height) of Bitmap in place; olive pixels stay.
void GreyPixels(QImage& Bitmap, int Width, int Height)
{
    if (Bitmap.isNull())
        return;
    // The loop reads each line as an array of QRgb, which is valid only for 32-bit pixels.
    if (Bitmap.format() != QImage::Format_ARGB32 && Bitmap.format() != QImage::Format_RGB32)
        Bitmap.convertTo(QImage::Format_ARGB32);
    // The limits include column Width and row Height, and are cut to the bitmap: a Width of 16 on
    // a 16-pixel bitmap gives 16 columns, on a larger one 17.
    const int w = std::min(Width + 1, Bitmap.width());
    const int h = std::min(Height + 1, Bitmap.height());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(Bitmap.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Olive is the key colour by which the callers draw the result transparently, so
            // greying it would make the background visible.
            if (IsKey(line[x], clOlive))
                continue;
            // Greys are kept within the middle range: a level of 50 becomes 128, 150 stays, and
            // 240 becomes 228. The alpha of the pixel is preserved.
            int level = ColorLuminance(RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
            if (level < 92)
                level = 128;
            else if (level > 228)
                level = 228;
            line[x] = qRgba(level, level, level, qAlpha(line[x]));
        }
    }
}

bool PaintsMenuBar(const QPainter& Canvas)
{
    // QPaintDevice is not a QObject, so the first step needs dynamic_cast. Painting into a pixmap
    // or image gives false and therefore counts as a drop-down menu.
    const auto* widget = dynamic_cast<const QWidget*>(Canvas.device());
    return widget && qobject_cast<const QMenuBar*>(widget);
}
} // namespace

TColor ColorToRGB(TColor Color)
{
    // All bits of the marker must be set for a system colour, whose index is the low byte. Any
    // other value is a plain colour, stripped of everything above its 24 colour bits.
    if ((Color & clSystemColor) == clSystemColor)
        return FromQColor(SystemColor(Color & 0xFF));
    return Color & 0xFFFFFF;
}

QColor ToQColor(TColor Color)
{
    const TColor rgb = ColorToRGB(Color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& Color)
{
    // The alpha of Color is lost here; ToQColor gives an opaque colour back.
    return RGB(Color.red(), Color.green(), Color.blue());
}

QCursor ProhibitedCursor()
{
    const QImage image = LoadBitmapResource(ProhibitedCursorName);
    // Without the picture the system's own forbidden cursor serves. Otherwise the hot spot is the
    // middle, 16, 16 for a picture of 32 by 32.
    if (image.isNull())
        return QCursor(Qt::ForbiddenCursor);
    return QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
}

void InitLibraryResources()
{
    // A thread that comes during the first call waits until the registration is complete; later
    // calls do nothing.
    static std::once_flag once;
    std::call_once(once, InitLibraryResourcesOnce);
}

namespace {
// PNG and JPEG decoded without Qt's image readers; anything else they recognise by its contents.
QImage DecodePicture(const QByteArray& Data)
{
    QImage picture = PictureDecoder::Decode(Data);
    // Empty data, as from a missing resource, yields a null picture without a second attempt.
    if (picture.isNull() && !Data.isEmpty())
        picture = QImage::fromData(Data);
    return picture;
}
} // namespace

QImage LoadBitmapResource(const QString& Name)
{
    // The resources must be registered before the lookup below, or the library's own pictures
    // might not be found.
    InitLibraryResources();
    if (Name.isEmpty())
        return QImage();
    // A compiled-in picture never changes: each is read once and then shared (QImage copies on write).
    static std::mutex guard;
    static QHash<QString, QImage> read;
    {
        // The lock covers only the table, not the decoding, so a slow picture does not hold up
        // other threads. Two threads may then decode the same picture at the same time; the later
        // insert replaces an equal one.
        const std::lock_guard lock(guard);
        if (const auto found = read.constFind(Name); found != read.constEnd())
            return *found;
    }
    // Nearly all of them are PNG.
    const QResource resource(QStringLiteral(":/") + Name);
    const QImage picture = DecodePicture(resource.isValid() ? resource.uncompressedData() : QByteArray());
    // A failure is not remembered, so a name that was not found is looked up again at the next
    // call.
    if (!picture.isNull()) {
        const std::lock_guard lock(guard);
        read.insert(Name, picture);
    }
    return picture;
}

namespace {
// A picture file read as the program reads its pictures (a resource once, as LoadBitmapResource reads it).
QImage ReadPicture(const QString& File)
{
    // The table is keyed by the bare name, so ":/BMP_X" is looked up as "BMP_X". A file on disk is
    // read anew on each call.
    if (File.startsWith(QLatin1String(":/")))
        return LoadBitmapResource(File.mid(2));
    QFile file(File);
    return file.open(QIODevice::ReadOnly) ? DecodePicture(file.readAll()) : QImage();
}

// The engine of LazyFileIcon: the sizes at hand, the icon of the pictures made on the first use of one
// and shared by the copies made before and after it.
class TLazyFileIconEngine final : public QIconEngine
{
public:
    TLazyFileIconEngine(QList<std::pair<QString, QSize>> Files, QList<std::pair<QString, QSize>> OnFiles)
        : FFiles(std::make_shared<TFiles>(std::move(Files), std::move(OnFiles)))
    {
    }

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        Loaded().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
    }
    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Loaded().pixmap(Size, Mode, State);
    }
    QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State, qreal Scale) override
    {
        return Loaded().pixmap(Size, Scale, Mode, State);
    }
    QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Loaded().actualSize(Size, Mode, State);
    }
    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override
    {
        // The pictures were added for the normal mode, off, as addFile adds them.
        if (Mode != QIcon::Normal || State != QIcon::Off)
            return Loaded().availableSizes(Mode, State);
        // The sizes are answered as the caller gave them, without opening a file; they have to
        // match the pictures.
        QList<QSize> sizes;
        for (const auto& file : FFiles->Files)
            sizes.append(file.second);
        return sizes;
    }
    // This depends on the lists alone, so asking loads nothing.
    bool isNull() override { return FFiles->Files.isEmpty() && FFiles->OnFiles.isEmpty(); }
    QString key() const override { return QStringLiteral("TLazyFileIconEngine"); }
    // The copy shares the TFiles object, so whichever copy is used first loads the pictures for
    // all of them.
    QIconEngine* clone() const override { return new TLazyFileIconEngine(*this); }

private:
    struct TFiles
    {
        TFiles(QList<std::pair<QString, QSize>> Off, QList<std::pair<QString, QSize>> On)
            : Files(std::move(Off)), OnFiles(std::move(On))
        {
        }
        // The lists are const and may be read without a lock; Icon is written only under Once, so
        // it must be reached through Loaded().
        const QList<std::pair<QString, QSize>> Files;
        const QList<std::pair<QString, QSize>> OnFiles;
        std::once_flag Once;
        QIcon Icon;
    };

    // Qt's readers, asked for a picture by its name, would first load every image format plugin there
    // is to ask it about the format.
    const QIcon& Loaded() const
    {
        // Simultaneous first uses wait for one load. A file that cannot be read is left out and
        // the rest are still added; should the load throw, the next use tries again.
        std::call_once(FFiles->Once, [this] {
            for (const auto& [files, state] :
                 {std::pair{&FFiles->Files, QIcon::Off}, std::pair{&FFiles->OnFiles, QIcon::On}})
                for (const auto& file : *files)
                    if (const QImage picture = ReadPicture(file.first); !picture.isNull())
                        FFiles->Icon.addPixmap(QPixmap::fromImage(picture), QIcon::Normal, state);
        });
        return FFiles->Icon;
    }

    std::shared_ptr<TFiles> FFiles;
};
} // namespace

QIcon LazyFileIcon(const QList<std::pair<QString, QSize>>& Files,
                   const QList<std::pair<QString, QSize>>& OnFiles)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new TLazyFileIconEngine(Files, OnFiles));
}

void DrawHLine(QPainter& DC, int X1, int X2, int Y, const QColor& Color)
{
    // X2 is exclusive: 3 to 7 paints columns 3 to 6. An empty or reversed range paints nothing.
    if (X2 > X1)
        DC.fillRect(QRect(X1, Y, X2 - X1, 1), Color);
}

void DrawVLine(QPainter& DC, int X, int Y1, int Y2, const QColor& Color)
{
    if (Y2 > Y1)
        DC.fillRect(QRect(X, Y1, 1, Y2 - Y1), Color);
}

int DrawTransparentBitmap(QPainter& DC, const QImage& Bitmap, int X, int Y, TColor TransparentColor)
{
    try {
        if (Bitmap.isNull())
            return 0;
        // The conversion leaves the caller's bitmap as it is and provides the alpha channel that
        // the cleared pixels need.
        QImage masked = Bitmap.convertToFormat(QImage::Format_ARGB32);
        // IsKey compares plain channels, so a system colour is resolved first, once for the whole
        // bitmap.
        const TColor key = ColorToRGB(TransparentColor);
        for (int y = 0; y < masked.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x)
                if (IsKey(line[x], key))
                    line[x] = 0;
        }
        DC.drawImage(X, Y, masked);
        return 0;
    } catch (const std::exception&) {
        // Reported through the result, as every drawing routine here reports.
        return 1;
    }
}

int DrawTransparentBitmap(QPainter& DC, const QPixmap& Bitmap, int X, int Y, TColor TransparentColor)
{
    return DrawTransparentBitmap(DC, Bitmap.toImage(), X, Y, TransparentColor);
}

int FillGradientDC(QPainter& DC, const QRect& Rect, TColor StartColor, TColor EndColor, bool Horizontal)
{
    try {
        const int L = Rect.x();
        const int T = Rect.y();
        const int R = Right(Rect);
        const int B = Bottom(Rect);
        const TColor start = ColorToRGB(StartColor);
        const TColor end = ColorToRGB(EndColor);
        if (start == end) {
            // The fill goes one row below Rect, as the last line of a vertical gradient does, so
            // equal colours cover the same height as different ones.
            DC.fillRect(MakeRect(L, T, R, B + 1), ToQColor(start));
            return 0;
        }
        // There is one line more than Rect is wide or high. A height of -1 would make n zero and
        // the divisions below fail, hence the 1.
        int n = Horizontal ? R - L + 1 : B - T + 1;
        if (n == 0)
            n = 1;
        // Line i (1..n) of the colour at i/n of the way, the first quarter of a short run in the start
        // colour: column L + i - 1 over rows T..B - 1, or row T + i - 1 over columns L..R - 1. The lines
        // are made as one picture and drawn in one go (a line drawn at a time costs a painter call each).
        const int across = Horizontal ? B - T : R - L;
        // A picture with a negative or zero side would be null and have no lines to write to;
        // there is nothing to draw, which counts as success.
        if (n < 0 || across <= 0)
            return 0;
        const int lead = n < 15 ? n / 4 : 0;
        const double dr = double(GetRValue(end) - GetRValue(start)) / n;
        const double dg = double(GetGValue(end) - GetGValue(start)) / n;
        const double db = double(GetBValue(end) - GetBValue(start)) / n;
        QImage lines(Horizontal ? QSize(n, across) : QSize(across, n), QImage::Format_RGB32);
        for (int i = 1; i <= n; ++i) {
            QRgb color = qRgb(GetRValue(start), GetGValue(start), GetBValue(start));
            if (i > lead)
                color = qRgb(Channel(i * dr + GetRValue(start)), Channel(i * dg + GetGValue(start)),
                             Channel(i * db + GetBValue(start)));
            // A horizontal run has the same pixels in every row, so only row 0 is computed here
            // and copied to the others afterwards.
            if (Horizontal)
                reinterpret_cast<QRgb*>(lines.scanLine(0))[i - 1] = color;
            else
                std::fill_n(reinterpret_cast<QRgb*>(lines.scanLine(i - 1)), across, color);
        }
        if (Horizontal)
            for (int y = 1; y < across; ++y)
                std::copy_n(reinterpret_cast<const QRgb*>(lines.constScanLine(0)), n,
                            reinterpret_cast<QRgb*>(lines.scanLine(y)));
        // Each picture pixel covers what a line pixel covered, also on a scaled painter.
        const bool smooth = DC.testRenderHint(QPainter::SmoothPixmapTransform);
        DC.setRenderHint(QPainter::SmoothPixmapTransform, false);
        DC.drawImage(L, T, lines);
        // The painter is the caller's, so its hint is put back as it was.
        DC.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        return 0;
    } catch (const std::exception&) {
        // Reported through the result, as every drawing routine here reports.
        return 1;
    }
}

int FillGradient(QPainter& Canvas, const QRect& Rect, TColor StartColor, TColor EndColor, bool Horizontal)
{
    return FillGradientDC(Canvas, Rect, StartColor, EndColor, Horizontal);
}

void DrawGripDots(const QRect& Rect, QPainter& DC, bool Vertical, TDotSize DotSize, int Spacing,
                  bool Inverted)
{
    const int d1 = DotSize.First;
    const int d2 = DotSize.Second;
    const int w = Rect.width() + 1;
    const int h = Rect.height() + 1;
    // A spacing of -1 asks for the default, twice the dot's size; 0 is a real value and leaves no
    // gap.
    if (Spacing == -1)
        Spacing = Vertical ? 2 * d2 : 2 * d1;
    const int step = d2 + Spacing;
    // Other negative spacings can make the step zero or less, which would break the division and
    // the layout below.
    if (step <= 0)
        return;
    int count = 0;
    int x0 = 0;
    int y0 = 0;
    if (Vertical) {
        // With dots of 2 by 2, the default spacing of 4 and a Rect height of 30, h is 31 and the
        // step 6, so (31 - 8) / 6 + 1 gives 4 dots.
        count = (h - 2 * Spacing) / step + 1;
        x0 = (w - d2) / 2;
        // The last dot has no gap after it, so Spacing is added back before halving the rest: (31
        // - 24 + 4) / 2 puts the first dot 5 below the top of Rect.
        y0 = (h - count * step + Spacing) / 2 + Rect.y();
    } else {
        count = (w - 2 * Spacing) / step + 1;
        y0 = (h - d2) / 2;
        x0 = (w - count * step + Spacing) / 2 + Rect.x();
    }
    if (count < 1)
        return;
    QColor light(Qt::white);
    QColor dark(128, 128, 128);
    if (Inverted)
        std::swap(light, dark);
    for (int k = 0; k < count; ++k) {
        // Each rectangle is one pixel smaller than the dot both ways. The dark copy, one pixel up
        // and left, is drawn second and overlaps the light one, which makes the dot look raised,
        // or sunken when Inverted.
        const QRect dot = Vertical ? MakeRect(x0 + 1, y0 + k * step + 1, x0 + d2, y0 + k * step + d1)
                                   : MakeRect(x0 + k * step + 1, y0 + 1, x0 + k * step + d1, y0 + d2);
        DC.fillRect(dot, light);
        DC.fillRect(dot.translated(-1, -1), dark);
    }
}

void DrawControlGripDots(const QWidget& Control, QPainter& Canvas, bool Vertical, TDotSize DotSize,
                         int Spacing)
{
    // The rectangle is in the control's own coordinates, so Canvas has to paint in those too.
    DrawGripDots(Control.rect(), Canvas, Vertical, DotSize, Spacing, false);
}

void DrawGreyedBitmap(QPainter& DC, const QRect& Rect, QImage& Bitmap)
{
    // The caller's bitmap itself is changed and stays grey after the call; only the part within
    // Rect's size is touched.
    GreyPixels(Bitmap, Rect.width(), Rect.height());
    DrawTransparentBitmap(DC, Bitmap, Rect.x(), Rect.y(), clOlive);
}

void DrawGreyedBitmapHandle(QPainter& DC, const QRect& Rect, QPixmap& Bitmap)
{
    // A QPixmap gives no access to its pixels, so they go through a QImage, and the grey result is
    // stored back in the caller's pixmap.
    QImage pixels = Bitmap.toImage();
    GreyPixels(pixels, Rect.width(), Rect.height());
    Bitmap = QPixmap::fromImage(pixels);
    DrawTransparentBitmap(DC, pixels, Rect.x(), Rect.y(), clOlive);
}

int DrawButtonFace(QPainter& DC, QRect& Rect, TColor StartColor, TColor EndColor, bool Down, bool Focused,
                   bool Flat)
{
    try {
        const int L = Rect.x();
        const int T = Rect.y();
        const int R = Right(Rect);
        const int B = Bottom(Rect);
        const QColor black(Qt::black);
        const QColor white(Qt::white);
        const QColor grey(128, 128, 128);
        // The face comes first, because the edges are drawn over it.
        FillGradientDC(DC, Rect, StartColor, EndColor, false);
        if (Flat) {
            // Outer edge: black on the left and top, white on the right and bottom.
            DrawHLine(DC, L, R - 1, T, black);
            // The black lines stop one pixel short of the far corners, which belong to the white
            // right and bottom edges.
            DrawVLine(DC, L, T, B - 1, black);
            DrawVLine(DC, R - 1, T, B, white);
            DrawHLine(DC, L, R, B - 1, white);
            // The inner edge makes the relief: grey at the top and left looks pressed, white there
            // with grey at the right and bottom looks raised.
            if (Down) {
                DrawHLine(DC, L + 1, R - 2, T + 1, grey);
                DrawVLine(DC, L + 1, T + 1, B - 2, grey);
            } else {
                DrawHLine(DC, L + 1, R - 2, T + 1, white);
                DrawVLine(DC, L + 1, T + 1, B - 2, white);
                DrawVLine(DC, R - 2, T + 1, B - 1, grey);
                DrawHLine(DC, L + 1, R - 1, B - 2, grey);
            }
        } else if (Down) {
            FrameRectangle(DC, L, T, R, B, black);
            FrameRectangle(DC, L + 1, T + 1, R - 1, B - 1, grey);
        } else {
            DrawHLine(DC, L, R - 1, T, white);
            DrawVLine(DC, L, T, B - 1, white);
            DrawVLine(DC, R - 1, T, B, black);
            DrawHLine(DC, L, R, B - 1, black);
        }
        // A pressed button shows no focus rectangle, even when it has the focus.
        if (!Down && Focused)
            DrawFocusRectangle(DC, L + 2, T + 2, R - 2, B - 2);
        // Rect comes back as the area left for the caption: 80 by 24 at 0, 0 becomes 78 by 21 at
        // 1, 1. After a failure it is unchanged.
        Rect = MakeRect(L + 1, T + 1, R - 1, B - 2);
        return 0;
    } catch (const std::exception&) {
        // Reported through the result, as every drawing routine here reports.
        return 1;
    }
}

void DrawCoolMenuItem(QAction* Item, QPainter& Canvas, const QRect& Rect, TOwnerDrawState State,
                      TColor PenColor, TColor BrushColor, TColor TextColor)
{
    if (!Item)
        return;
    // Pen changes below must not reach the caller's later painting, so each way out after this
    // line needs the matching restore.
    Canvas.save();
    const int L = Rect.x();
    const int T = Rect.y();
    const int R = Right(Rect);
    const int B = Bottom(Rect);
    // A disabled item is not highlighted, even under the mouse.
    const bool selected = (State.testFlag(TOwnerDrawStateFlag::odSelected) ||
                           State.testFlag(TOwnerDrawStateFlag::odHotLight)) &&
                          Item->isEnabled();
    const bool inDropDown = !PaintsMenuBar(Canvas);
    // A drop-down keeps 20 pixels at the left for the check mark or icon; a menu bar has no such
    // column.
    const int textIndent = inDropDown ? 20 : 0;

    if (selected) {
        // The gradient adds a row of its own, so B - 1 makes it end on the item's last row.
        FillGradient(Canvas, MakeRect(L, T, R, B - 1), BrushColor, LightenColor(ColorToRGB(BrushColor), 32),
                     false);
        FrameRectangle(Canvas, L, T, R, B, ToQColor(PenColor));
    } else {
        Canvas.fillRect(Rect, ToQColor(MenuBackgroundColor));
        if (inDropDown) {
            const TColor column = GreyColor(DarkenSysColor(clMenu, 16));
            // The column fades only on screens with at least 24 bits per pixel; with fewer colours
            // it is filled flat.
            if (ScreenBitsPerPixel() > 23)
                FillGradient(Canvas, MakeRect(L, T, L + 20, B), column, LightenColor(column, 32), true);
            else
                Canvas.fillRect(MakeRect(L, T, L + 20, B), ToQColor(column));
        }
    }

    // A caption of a single dash counts as a separator too. Its line starts after the image
    // column, and no text or picture follows.
    if (Item->isSeparator() || Item->text() == SeparatorCaption) {
        DrawHLine(Canvas, L + textIndent, R, T + (B - T) / 2, QColor(128, 128, 128));
        Canvas.restore();
        return;
    }

    // A check mark takes the place of the icon, so a checked item does not show its own. In an
    // item 22 high the 12-pixel mark starts 5 below the top.
    if (Item->isCheckable() && Item->isChecked()) {
        const QImage check = LoadBitmapResource(CheckGlyphName);
        if (!check.isNull())
            DrawTransparentBitmap(Canvas, check, L + 4, T + (B - T - 12) / 2, clOlive);
    } else if (!Item->icon().isNull()) {
        const QPixmap image =
            Item->icon().pixmap(QSize(16, 16), Item->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        Canvas.drawPixmap(L + 4, T + (B - T - 16) / 2, image);
    }

    // The text starts 24 pixels in for a drop-down and 4 for a menu bar.
    const QRect textRect = MakeRect(L + textIndent + 4, T - 1, R, B);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (Item->isEnabled()) {
        Canvas.setPen(ToQColor(TextColor));
        Canvas.drawText(textRect, flags, Item->text());
        const QKeySequence shortcut = Item->shortcut();
        if (!shortcut.isEmpty())
            Canvas.drawText(textRect.adjusted(0, 0, -5, 0),
                            Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                            shortcut.toString(QKeySequence::NativeText));
    } else {
        // The white text goes first and the grey one over it, one pixel left and two up, which
        // leaves a light edge and an engraved look. The reverse order would hide the grey.
        Canvas.setPen(QColor(Qt::white));
        Canvas.drawText(textRect, flags, Item->text());
        Canvas.setPen(ToQColor(clGrayText));
        Canvas.drawText(textRect.translated(-1, -2), flags, Item->text());
    }
    Canvas.restore();
}

TColor DarkenSysColor(TColor Color, int Amount)
{
    // Darkening works on channels, so a palette index must be turned into its colour first.
    return DarkenColor(ColorToRGB(Color), Amount);
}

void LoadJpegResource(QImage& Picture, const QString& ResourceName, const QString& LibraryName)
{
    QString fileName = LibraryName.isEmpty() ? AppResourcesFileName : LibraryName;
    // A relative name counts from the program's folder, so the working directory has no influence.
    if (QFileInfo(fileName).isRelative())
        fileName = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    // A missing library file, or one that cannot be registered, leaves Picture as it is without an
    // error. A resource missing inside a registered file raises an exception.
    if (!QFileInfo(fileName).isFile())
        return;
    static std::atomic<int> loads{0};
    // Each load gets a root of its own, "/LoadJpegResource1" for the first, so simultaneous loads
    // do not share or release each other's mapping.
    const QString mapRoot = QStringLiteral("/LoadJpegResource") + QString::number(++loads);
    if (!QResource::registerResource(fileName, mapRoot))
        return;
    // The resource file is released in every case, before any exception reaches the caller.
    struct Release
    {
        const QString& File;
        const QString& Root;
        ~Release() { QResource::unregisterResource(File, Root); }
    };
    QByteArray data;
    {
        // Declared before the QFile, this is destroyed after it, so the file is closed by the time
        // the mapping goes. The bytes in data are a copy and outlive both.
        Release release{fileName, mapRoot};
        QFile resource(QLatin1Char(':') + mapRoot + QLatin1Char('/') + ResourceName);
        // An empty name would address the root folder, not a picture, so it is refused like a
        // missing one.
        if (ResourceName.isEmpty() || !resource.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Resource ") + ResourceName + QStringLiteral(" not found"));
        data = resource.readAll();
    }
    if (QImage decoded = PictureDecoder::Decode(data); !decoded.isNull()) {
        Picture = std::move(decoded);
        return;
    }
    // What libjpeg cannot turn into colour lines itself (CMYK pictures, for one).
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "jpeg");
    const QImage image = reader.read();
    // Picture is assigned only after a successful read, so the caller keeps the earlier picture
    // when this throws.
    if (image.isNull())
        throw Exception(QStringLiteral("The picture ") + ResourceName +
                        QStringLiteral(" could not be read: ") + reader.errorString());
    Picture = image;
}
