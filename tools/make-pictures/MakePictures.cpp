// Draws Lorvane's own pictures: the small bitmaps and the cursor compiled into the library
// (resources/library), the check picture of the file grids (resources/ui), the JPEG pictures of
// AppResources.rcc (resources/AppResources) and the pictures of the library tests (tests/data/library).
// Argument: the repository's root folder.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
const QRgb Olive = qRgb(128, 128, 0);

bool Save(const QImage& Image, const QString& FileName, const char* Format, int Quality = -1)
{
    if (!Image.save(FileName, Format, Quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(FileName));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(FileName));
    return true;
}

// A bitmap from rows of characters; '.' is the olive key.
QImage PixelArt(const std::vector<const char*>& Rows, QRgb (*ColorOf)(char))
{
    const int h = int(Rows.size());
    const int w = int(std::strlen(Rows.front()));
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ColorOf(Rows[std::size_t(y)][x]));
    return image;
}

QRgb CheckColor(char C)
{
    switch (C) {
    case '#':
        return qRgb(0, 128, 0);
    case '+':
        return qRgb(60, 190, 60);
    default:
        return Olive;
    }
}

QImage CheckGlyph()
{
    return PixelArt({"............", "..........#.", ".........##.", "........#+#.", ".#.....#+#..",
                     ".##...#+#...", ".#+#.#+#....", "..#+#+#.....", "...#+#......", "....#.......",
                     "............", "............"},
                    CheckColor);
}

// The expand and collapse boxes of trees and drop-down panels, 9 x 9: a cyan box with a plus or a minus.
QRgb BoxColor(char C)
{
    switch (C) {
    case '#':
        return qRgb(0, 112, 144); // frame
    case '+':
        return qRgb(0, 64, 96); // sign
    case ' ':
        return qRgb(208, 244, 252); // face
    default:
        return Olive;
    }
}

QImage BoxGlyph(bool Plus)
{
    return PixelArt({"#########", "#       #", Plus ? "#   +   #" : "#       #",
                     Plus ? "#   +   #" : "#       #", "# +++++ #", Plus ? "#   +   #" : "#       #",
                     Plus ? "#   +   #" : "#       #", "#       #", "#########"},
                    BoxColor);
}

// The tick of selected rows and OK buttons, 16 x 16.
QImage OkGlyph()
{
    return PixelArt({"................", "................", "..............#.", ".............##.",
                     "............#+#.", "...........#+#..", "..#.......#+#...", "..##.....#+#....",
                     "..#+#...#+#.....", "...#+#.#+#......", "....#+#+#.......", ".....#+#........",
                     "......#.........", "................", "................", "................"},
                    CheckColor);
}

// The round white buttons of a drop-down panel's header, 15 x 15: a double chevron pointing down
// (expand) or up (collapse); highlighted, the ring and the chevrons are darker.
QImage HeaderGlyph(bool Expand, bool Highlighted)
{
    QImage image(15, 15, QImage::Format_RGB32);
    image.fill(Olive);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Highlighted ? QColor(64, 96, 160) : QColor(150, 160, 176));
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(0, 0, 14, 14));
    p.end();
    // Each chevron: two strokes, two pixels thick, meeting at the tip on the middle column.
    const QRgb ink = Highlighted ? qRgb(16, 48, 128) : qRgb(48, 88, 168);
    for (const int top : {3, 7}) {
        for (int k = 0; k <= 3; ++k) {
            for (int thick = 0; thick < 2; ++thick) {
                const int y = Expand ? top + k + thick : 14 - (top + k + thick);
                image.setPixel(4 + k, y, ink);
                image.setPixel(10 - k, y, ink);
            }
        }
    }
    return image;
}

// The check picture of the file grids: a green lamp with a light spot, 16 x 16, hard edges so that only
// the key colour is left around it.
QImage LedGreen()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Olive);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double dx = x - 7.5;
            const double dy = y - 7.5;
            const double r = dx * dx + dy * dy;
            if (r > 6.6 * 6.6)
                continue;
            if (r > 5.4 * 5.4) {
                image.setPixel(x, y, qRgb(0, 96, 0));
                continue;
            }
            // Lighter towards the spot at the upper left.
            const double sx = x - 5.5;
            const double sy = y - 5.5;
            const double light = std::max(0.0, 1.0 - (sx * sx + sy * sy) / 30.0);
            image.setPixel(x, y, qRgb(int(40 + 170 * light), int(176 + 79 * light), int(40 + 170 * light)));
        }
    return image;
}

QRgb LetterColor(char C)
{
    switch (C) {
    case '#':
        return qRgb(40, 60, 120);
    case '@':
        return qRgb(110, 130, 170);
    case 'w':
        return qRgb(255, 250, 225);
    default:
        return Olive;
    }
}

// A closed envelope, the glyph of the mail dialog's Send button.
QImage LetterClosed()
{
    return PixelArt({"################", "#@wwwwwwwwwwww@#", "#w@wwwwwwwwww@w#", "#ww@wwwwwwww@ww#",
                     "#www@wwwwww@www#", "#wwww@wwww@wwww#", "#wwwww@ww@wwwww#", "#wwwwww@@wwwwww#",
                     "#wwwwwwwwwwwwww#", "#wwwwwwwwwwwwww#", "#wwwwwwwwwwwwww#", "################"},
                    LetterColor);
}

// Three rows of 3D dots in a triangle, as a size grip shows them.
QImage SizeHandle()
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Olive);
    QPainter p(&image);
    const int cells[][2] = {{8, 0}, {4, 4}, {8, 4}, {0, 8}, {4, 8}, {8, 8}};
    for (const auto& c : cells) {
        p.fillRect(c[0] + 1, c[1] + 1, 2, 2, Qt::white);
        p.fillRect(c[0], c[1], 2, 2, QColor(128, 128, 128));
    }
    return image;
}

QImage ProhibitedCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(16, 16);
    p.setPen(QPen(Qt::white, 6));
    p.drawEllipse(centre, 10, 10);
    p.drawLine(QPointF(9, 9), QPointF(23, 23));
    p.setPen(QPen(QColor(200, 20, 20), 3));
    p.drawEllipse(centre, 10, 10);
    p.drawLine(QPointF(9, 9), QPointF(23, 23));
    return image;
}

QFont Font(int PixelSize, bool Bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(PixelSize);
    font.setBold(Bold);
    return font;
}

// The splash and about picture. The right part above the rule holds the credits when the about box
// shows them, the band below the rule the version, the maker's name and the about box's links.
QImage Splash()
{
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(18, 36, 84));
    sky.setColorAt(1, QColor(26, 112, 128));
    p.fillRect(image.rect(), sky);
    // A stack of index cards, the knowledge base's sign.
    for (int i = 0; i < 4; ++i) {
        const QRectF card(318 + i * 12, 40 + i * 20, 112, 78);
        p.setPen(QPen(QColor(20, 40, 70), 1.5));
        p.setBrush(QColor(232 + i * 6, 230 + i * 6, 218 + i * 6));
        p.drawRoundedRect(card, 6, 6);
        p.setPen(QPen(QColor(90, 130, 170), 2));
        for (int l = 0; l < 4; ++l)
            p.drawLine(QPointF(card.left() + 12, card.top() + 18 + l * 14),
                       QPointF(card.right() - 12 - (l % 2) * 24, card.top() + 18 + l * 14));
    }
    p.setPen(Qt::white);
    p.setFont(Font(44, true));
    p.drawText(QRectF(32, 84, 220, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lorvane"));
    p.setPen(QColor(200, 226, 236));
    p.setFont(Font(15, false));
    p.drawText(QRectF(35, 140, 220, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Desktop knowledge base"));
    p.setPen(QPen(QColor(200, 226, 236, 120), 1));
    p.drawLine(36, 200, 444, 200);
    return image;
}

struct Scheme
{
    QColor Form;
    QColor Panel;
    QColor Header;
    QColor Lines;
    QColor Highlight;
};

// A small main window: title bar, tool strip, side browser, entry rows and bottom panel.
QImage WindowMock(const Scheme& S, bool SideLeft)
{
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QPainter p(&image);
    const QRect window(6, 6, 188, 138);
    p.fillRect(window, S.Form);
    p.setPen(QColor(90, 90, 90));
    p.drawRect(window.adjusted(0, 0, -1, -1));
    p.fillRect(QRect(7, 7, 186, 12), S.Header);
    p.fillRect(QRect(176, 10, 6, 6), S.Panel);
    p.fillRect(QRect(7, 20, 186, 10), S.Panel.darker(105));
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRect(10 + i * 12, 22, 8, 6), S.Lines);
    const QRect side = SideLeft ? QRect(9, 33, 54, 107) : QRect(137, 33, 54, 107);
    const QRect main = SideLeft ? QRect(66, 33, 125, 78) : QRect(9, 33, 125, 78);
    const QRect bottom = SideLeft ? QRect(66, 114, 125, 26) : QRect(9, 114, 125, 26);
    for (const QRect& r : {side, main, bottom}) {
        p.fillRect(r, S.Panel);
        p.setPen(S.Lines.darker(130));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    for (int i = 0; i < 7; ++i)
        p.fillRect(QRect(side.left() + 5 + (i % 3) * 5, side.top() + 6 + i * 12, 30 - (i % 3) * 5, 5),
                   S.Lines);
    for (int i = 0; i < 6; ++i) {
        const QRect row(main.left() + 3, main.top() + 4 + i * 12, main.width() - 6, 10);
        if (i == 1)
            p.fillRect(row, S.Highlight);
        p.fillRect(QRect(row.left() + 3, row.top() + 3, 50, 4), S.Lines);
        p.fillRect(QRect(row.left() + 62, row.top() + 3, 40, 4), S.Lines.lighter(120));
    }
    for (int i = 0; i < 2; ++i)
        p.fillRect(QRect(bottom.left() + 5, bottom.top() + 6 + i * 9, 70 - i * 20, 4), S.Lines);
    return image;
}

QImage TestPicture()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(40, 80, 200));
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakePictures <repository folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString lib = root.filePath(QStringLiteral("resources/library/"));
    const QString jpg = root.filePath(QStringLiteral("resources/AppResources/"));
    const QString test = root.filePath(QStringLiteral("tests/data/library/"));
    const QString ui = root.filePath(QStringLiteral("resources/ui/"));
    for (const QString& dir : {lib, jpg, test, ui})
        QDir().mkpath(dir);

    const Scheme simple{QColor(240, 240, 240), QColor(255, 255, 255), QColor(49, 105, 198),
                        QColor(120, 120, 120), QColor(198, 211, 239)};
    const Scheme dusk{QColor(58, 64, 92), QColor(84, 92, 128), QColor(36, 40, 62), QColor(196, 202, 228),
                      QColor(128, 112, 176)};
    const Scheme dawn{QColor(255, 236, 224), QColor(255, 250, 244), QColor(226, 128, 96),
                      QColor(170, 120, 100), QColor(250, 200, 170)};
    const Scheme gold{QColor(246, 234, 190), QColor(255, 250, 228), QColor(176, 128, 24),
                      QColor(140, 110, 40), QColor(240, 208, 110)};

    bool ok =
        Save(CheckGlyph(), lib + QStringLiteral("BMP_CHECK_GREEN_12X12.png"), "PNG") &&
        Save(SizeHandle(), lib + QStringLiteral("BMP_SIZE_HANDLE.png"), "PNG") &&
        Save(BoxGlyph(true), lib + QStringLiteral("BMP_PLUS_CYAN.png"), "PNG") &&
        Save(BoxGlyph(false), lib + QStringLiteral("BMP_MINUS_CYAN.png"), "PNG") &&
        Save(OkGlyph(), lib + QStringLiteral("BMP_OK.png"), "PNG") &&
        Save(HeaderGlyph(true, false), lib + QStringLiteral("BMP_EXPAND_WHITE_NORMAL.png"), "PNG") &&
        Save(HeaderGlyph(true, true), lib + QStringLiteral("BMP_EXPAND_WHITE_HIGHLIGHTED.png"), "PNG") &&
        Save(HeaderGlyph(false, false), lib + QStringLiteral("BMP_COLLAPSE_WHITE_NORMAL.png"), "PNG") &&
        Save(HeaderGlyph(false, true), lib + QStringLiteral("BMP_COLLAPSE_WHITE_HIGHLIGHTED.png"), "PNG") &&
        Save(ProhibitedCursor(), lib + QStringLiteral("CUR_PROHIBITED.png"), "PNG") &&
        Save(LedGreen(), ui + QStringLiteral("BMP_LED_GREEN.png"), "PNG") &&
        Save(LetterClosed(), ui + QStringLiteral("BMP_LETTER_CLOSED_NORMAL.png"), "PNG") &&
        Save(Splash(), jpg + QStringLiteral("JPG_SPLASH.jpg"), "JPEG", 90) &&
        Save(WindowMock(simple, true), jpg + QStringLiteral("BMP_LAYOUT_LEFT.jpg"), "JPEG", 92) &&
        Save(WindowMock(simple, false), jpg + QStringLiteral("BMP_LAYOUT_RIGHT.jpg"), "JPEG", 92) &&
        Save(WindowMock(dusk, true), jpg + QStringLiteral("BMP_COLOURSCHEME_DUSK.jpg"), "JPEG", 92) &&
        Save(WindowMock(simple, true), jpg + QStringLiteral("BMP_COLOURSCHEME_SIMPLE.jpg"), "JPEG", 92) &&
        Save(WindowMock(dawn, true), jpg + QStringLiteral("BMP_COLOURSCHEME_DAWN.jpg"), "JPEG", 92) &&
        Save(WindowMock(gold, true), jpg + QStringLiteral("BMP_COLOURSCHEME_GOLD.jpg"), "JPEG", 92) &&
        Save(TestPicture(), test + QStringLiteral("JPG_SMALL.jpg"), "JPEG", 95);
    return ok ? 0 : 1;
}
