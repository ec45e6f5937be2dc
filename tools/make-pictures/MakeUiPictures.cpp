// Draws the pictures of the main program's windows that are not drawn elsewhere: the toolbar logo
// "BMP_TOOLBAR_LOGO" (250 x 44, olive where the toolbar's gradient shows through), with the program
// icon (drawn first by MakeProgramIcon) beside the name; the green tick "BMP_CHECK_GREEN_16" of the
// settings dialog's toolbar list; the entry browser's key of protected entries "BMP_KEY_RED_NORMAL" and
// the pictures of its search buttons "BMP_MAG_GLASS_OVER_FORM_NORMAL" and "BMP_GEAR_OVER_FORM_NORMAL"
// (16 x 16 each); the entry editor's toolbar pictures (new entry from the clipboard, the monitored
// folder or a quick note, paste as text or HTML; 16 x 16) and its buttons' pictures: the open folder
// "BMP_FOLDER_OPEN_16X14", the disk "BMP_DISK_BLUE_NORMAL_15x14" and the red arrow
// "BMP_ARROWUP_FAT_RED_NORMAL"; the recycle bin icon "ICO_RECYCLE_BIN_FULL_16x16" of the monitored
// folder's dialog, with its own transparency; the pictures of the main window's toolbar buttons
// (16 x 16); the bookmark-set manager's "BMP_REC_ADD", "BMP_REC_DELETE" and
// "BMP_PENCIL_OVER_FOLDER_NORMAL". Argument: the repository's root folder.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace {
// The key colour: Keyed paints it where a picture is clear, and the toolbar's gradient shows
// through there. A drawn pixel that came out as exactly (128, 128, 0) could not be told from a
// clear one, so no picture should use this colour.
const QRgb Olive = qRgb(128, 128, 0);

// The size is in pixels, not points, so text takes the same room in the picture whatever the
// screen's resolution. Where DejaVu Sans is not installed, Qt picks another family and the letters
// change shape.
QFont Font(int PixelSize, bool Bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(PixelSize);
    font.setBold(Bold);
    return font;
}

// The picture drawn smooth over transparency, then keyed: clear pixels become olive, the others
// opaque over a light ground, so the edges suit the light gradients of every colour scheme.
QImage Keyed(const QImage& Drawn)
{
    // RGB32 has no alpha channel, so from here on olive is the one sign of a clear pixel.
    QImage keyed(Drawn.size(), QImage::Format_RGB32);
    const QColor ground(226, 230, 238);
    for (int y = 0; y < Drawn.height(); ++y)
        for (int x = 0; x < Drawn.width(); ++x) {
            const QColor c = Drawn.pixelColor(x, y);
            // Below 48 of 255, about a fifth, a pixel counts as clear. A faint edge pixel with
            // alpha 47 therefore becomes olive, while one with alpha 48 is kept and consists
            // mostly of the ground colour.
            if (c.alpha() < 48) {
                keyed.setPixel(x, y, Olive);
                continue;
            }
            const double a = c.alphaF();
            // Each channel is mixed by the alpha and cut to a whole number. Red 214 at alpha 128
            // gives a = 0.502, so 214 * 0.502 + 226 * 0.498 = 219.98, stored as 219. An opaque
            // pixel has a = 1 and keeps its colour unchanged.
            keyed.setPixel(x, y,
                           qRgb(int(c.red() * a + ground.red() * (1 - a)),
                                int(c.green() * a + ground.green() * (1 - a)),
                                int(c.blue() * a + ground.blue() * (1 - a))));
        }
    return keyed;
}

// Icon is drawn at its own size, without scaling. The 32 x 32 icon that main loads covers x 96 to
// 127 and y 5 to 36, which leaves a gap before the name at x 134; a larger icon would run under
// the text.
QImage ToolbarLogo(const QImage& Icon)
{
    QImage drawn(250, 44, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawImage(QPoint(96, 5), Icon);
    p.setPen(QColor(24, 52, 104));
    p.setFont(Font(22, true));
    p.drawText(QRectF(134, 2, 112, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lorvane"));
    p.setPen(QColor(60, 84, 120));
    p.setFont(Font(10, false));
    p.drawText(QRectF(136, 27, 112, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("knowledge base"));
    // The painter is ended before Keyed reads the image, so the drawing is complete and nothing
    // still paints on it.
    p.end();
    return Keyed(drawn);
}

// Runs Draw once, at once, on a clear canvas of the given size, with smooth edges switched on.
// Draw may move, scale or restyle the painter without putting it back, because the painter is not
// used for anything else afterwards.
QImage Drawn(const std::function<void(QPainter&)>& Draw, QSize Size)
{
    QImage drawn(Size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill, the places Draw leaves untouched
    // would show rubbish instead of being clear.
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    Draw(p);
    // The painter must let go of the image before it is returned: the return value is made before
    // the local painter is destroyed, so without this the painter would still be active on an
    // image that is being handed over.
    p.end();
    return drawn;
}

// The usual way to a picture: Draw paints on a clear canvas and Keyed turns the result into an
// opaque one with olive gaps. Shapes here mostly have corners at half coordinates, because a pen
// of width 1 centred on 0.5 fills the pixel from 0 to 1 exactly and stays sharp under
// antialiasing.
QImage Small(const std::function<void(QPainter&)>& Draw, QSize Size = QSize(16, 16))
{
    return Keyed(Drawn(Draw, Size));
}

// An icon keeps the transparency it was drawn with.
QImage SmallIcon(const std::function<void(QPainter&)>& Draw)
{
    // Keyed is left out, so soft edges keep their partial alpha and no olive appears in the file.
    return Drawn(Draw, QSize(16, 16));
}

// One bent line with round caps and joins. The pen reaches 1.3 beyond its points, so the lowest
// one at y 12 ends at 13.3, well inside the picture.
QImage CheckMark()
{
    return Small([](QPainter& p) {
        QPen pen(QColor(0, 128, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    });
}

QImage KeyRed()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(120, 0, 0), 1.2));
        p.setBrush(QColor(214, 36, 36));
        p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
        // The hole is painted white rather than left clear. It shares the centre (5, 8) with the
        // ring, and the shaft below runs from y 7 to 9 around the same middle line. The dark red
        // pen stays set for all the parts.
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QRectF(3.6, 6.6, 2.8, 2.8));
        p.setBrush(QColor(214, 36, 36));
        p.drawRect(QRectF(8.5, 7, 6, 2));
        p.drawRect(QRectF(11.5, 9, 1.5, 2.5));
        p.drawRect(QRectF(13.5, 9, 1.5, 3));
    });
}

QImage MagnifyingGlass()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(40, 60, 110), 1.6));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        // The handle starts at (10, 10), just outside the lens, but its round cap reaches 1.5 back
        // and so joins the rim without a gap.
        p.setPen(QPen(QColor(90, 60, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
    });
}

// A gear of eight teeth around (8, 8), as wide as the picture; the painter is left translated.
void DrawGear(QPainter& p)
{
    p.translate(8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 104, 120));
    // Eight turns of 45 degrees make 360, so the painter ends unrotated and what a caller draws
    // next is upright. Each tooth reaches from 7.5 to 3.5 away from the centre; the disc of radius
    // 5.5 drawn afterwards hides the inner part and leaves teeth 2 high.
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.drawRect(QRectF(-1.5, -7.5, 3, 4));
        p.rotate(45);
    }
    p.drawEllipse(QRectF(-5.5, -5.5, 11, 11));
}

QImage Gear()
{
    return Small([](QPainter& p) {
        DrawGear(p);
        // The hole takes the same colour as the ground in Keyed, so the two should change
        // together. Its rectangle is centred on (0, 0) because DrawGear has moved the origin to
        // the gear's centre, and it has no outline because the pen is still off.
        p.setBrush(QColor(226, 230, 238));
        p.drawEllipse(QRectF(-2, -2, 4, 4));
    });
}

// The parts the entry editor's toolbar pictures share.
void DrawClipboard(QPainter& p)
{
    p.setPen(QPen(QColor(96, 60, 24), 1));
    p.setBrush(QColor(176, 120, 60));
    p.drawRoundedRect(QRectF(1.5, 2.5, 11, 13), 1.5, 1.5);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(3.5, 4.5, 7, 9));
    // The metal clip comes last, since it has to cover the board's upper edge at y 2.5.
    p.setPen(QPen(QColor(70, 70, 80), 1));
    p.setBrush(QColor(190, 196, 206));
    p.drawRoundedRect(QRectF(4.5, 0.5, 5, 3), 1, 1);
}

// The top 1.5 of Box stays empty: the tab begins there and the body 3 below the top, painted over
// the tab's lower edge. A box from y 1.5 with height 10 gives a tab at 3 to 5 and a body at 4.5 to
// 11.5. Box must be higher than 3, or no body is left.
void DrawFolder(QPainter& p, const QRectF& Box)
{
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(236, 196, 80));
    p.drawRect(QRectF(Box.left(), Box.top() + 1.5, Box.width() * 0.45, 2));
    p.setBrush(QColor(250, 214, 100));
    p.drawRect(QRectF(Box.left(), Box.top() + 3, Box.width(), Box.height() - 3));
}

void DrawNote(QPainter& p)
{
    p.setPen(QPen(QColor(170, 150, 40), 1));
    p.setBrush(QColor(255, 240, 120));
    // The lower right corner is cut off from (13.5, 10.5) to (9.5, 14.5), like a folded sheet.
    p.drawPolygon(QPolygonF({QPointF(1.5, 1.5), QPointF(13.5, 1.5), QPointF(13.5, 10.5), QPointF(9.5, 14.5),
                             QPointF(1.5, 14.5)}));
    p.setPen(QPen(QColor(120, 120, 150), 1));
    // The lines at 5 and 8 run to x 11.5; the one at 11 stops at 8.5, like the short last line of
    // a paragraph.
    for (double y : {5.0, 8.0, 11.0})
        p.drawLine(QPointF(3.5, y), QPointF(y < 10 ? 11.5 : 8.5, y));
}

// The green plus of a new entry, in the lower right corner.
void DrawPlus(QPainter& p)
{
    p.setPen(QPen(QColor(0, 90, 0), 1));
    p.setBrush(QColor(40, 170, 40));
    // A cross with arms 2 wide around (11.5, 11.5), filling the square from 7.5 to 15.5. It covers
    // what lies beneath, so callers draw it after their main subject.
    p.drawPolygon(
        QPolygonF({QPointF(10.5, 7.5), QPointF(12.5, 7.5), QPointF(12.5, 10.5), QPointF(15.5, 10.5),
                   QPointF(15.5, 12.5), QPointF(12.5, 12.5), QPointF(12.5, 15.5), QPointF(10.5, 15.5),
                   QPointF(10.5, 12.5), QPointF(7.5, 12.5), QPointF(7.5, 10.5), QPointF(10.5, 10.5)}));
}

QImage NewFromClipboard()
{
    return Small([](QPainter& p) {
        DrawClipboard(p);
        DrawPlus(p);
    });
}

QImage NewFromMonitoredFolder()
{
    return Small([](QPainter& p) {
        DrawFolder(p, QRectF(0.5, 1.5, 14, 10));
        // The eye that watches the folder.
        p.setPen(QPen(QColor(40, 60, 110), 1));
        // The white of the eye and the pupil share the centre (6, 8); moving one means moving the
        // other.
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QRectF(2.5, 6, 7, 4));
        p.setBrush(QColor(40, 60, 110));
        p.drawEllipse(QRectF(5, 7, 2, 2));
        DrawPlus(p);
    });
}

QImage NewFromQuickNote()
{
    return Small([](QPainter& p) {
        DrawNote(p);
        DrawPlus(p);
    });
}

QImage PasteAsText()
{
    return Small([](QPainter& p) {
        DrawClipboard(p);
        p.setPen(QColor(24, 52, 104));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setBrush(Qt::NoBrush);
        // The letter's box begins over the paper and reaches the picture's right edge, past the
        // board's edge at 12.5, so that the T stays readable beside the clipboard.
        p.drawText(QRectF(7, 6, 9, 10), Qt::AlignCenter, QStringLiteral("T"));
    });
}

QImage PasteAsHtml()
{
    return Small([](QPainter& p) {
        DrawClipboard(p);
        p.setPen(QPen(QColor(200, 60, 20), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Two open polylines form the angle brackets of a tag. The left one lies on the paper, the
        // right one starts at the board's edge and stands outside it, where Keyed blends its soft
        // edges with the light ground.
        p.drawPolyline(QPolygonF({QPointF(9.5, 8), QPointF(7.5, 11), QPointF(9.5, 14)}));
        p.drawPolyline(QPolygonF({QPointF(12.5, 8), QPointF(14.5, 11), QPointF(12.5, 14)}));
    });
}

QImage FolderOpen()
{
    return Small(
        [](QPainter& p) {
            // The folder behind is drawn first; the lighter, slanted front then covers its lower
            // half, which makes it look open. Both end at y 13, so the outline still fits into the
            // height of 14.
            DrawFolder(p, QRectF(0.5, 0.5, 13, 12.5));
            p.setPen(QPen(QColor(150, 110, 20), 1));
            p.setBrush(QColor(255, 232, 150));
            p.drawPolygon(
                QPolygonF({QPointF(3, 6.5), QPointF(15.5, 6.5), QPointF(13.5, 13), QPointF(0.5, 13)}));
        },
        QSize(16, 14));
}

QImage DiskBlue()
{
    return Small(
        [](QPainter& p) {
            p.setPen(QPen(QColor(20, 40, 100), 1));
            p.setBrush(QColor(50, 90, 190));
            // The outline with its cut upper right corner fills the 15 x 14 canvas exactly: its
            // pen reaches from 0 to 15 and from 0 to 14. A smaller canvas would cut it off.
            p.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(12, 0.5), QPointF(14.5, 3),
                                     QPointF(14.5, 13.5), QPointF(0.5, 13.5)}));
            p.setBrush(QColor(230, 234, 240));
            p.drawRect(QRectF(3.5, 0.5, 7, 4.5));
            p.setBrush(QColor(255, 255, 255));
            p.drawRect(QRectF(2.5, 7.5, 10, 6));
        },
        QSize(15, 14));
}

// The bookmark-set manager's buttons: a new record (green plus), a deleted one (red cross), and a
// pencil over a folder (edit).
QImage RecordAdd()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(20, 96, 20), 1));
        p.setBrush(QColor(60, 170, 60));
        // Unlike the small badge of DrawPlus, this cross is centred on (8, 8), with arms 3 wide,
        // and is the whole picture.
        p.drawPolygon(
            QPolygonF({QPointF(6.5, 2.5), QPointF(9.5, 2.5), QPointF(9.5, 6.5), QPointF(13.5, 6.5),
                       QPointF(13.5, 9.5), QPointF(9.5, 9.5), QPointF(9.5, 13.5), QPointF(6.5, 13.5),
                       QPointF(6.5, 9.5), QPointF(2.5, 9.5), QPointF(2.5, 6.5), QPointF(6.5, 6.5)}));
    });
}

QImage RecordDelete()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(190, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

QImage PencilOverFolder()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(150, 110, 20), 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 6.5, 11, 7));
        p.setPen(QPen(QColor(40, 40, 120), 1));
        p.setBrush(QColor(90, 110, 200));
        // The pencil points to the lower left, its tip at (5, 11) on the folder, and is drawn
        // second so that it lies on top.
        p.drawPolygon(QPolygonF(
            {QPointF(12.5, 1.5), QPointF(14.5, 3.5), QPointF(7.5, 10.5), QPointF(5, 11), QPointF(5.5, 8.5)}));
    });
}

QImage ArrowUpFatRed()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(120, 0, 0), 1));
        p.setBrush(QColor(214, 36, 36));
        // The shape mirrors around x = 8: the head spans 1.5 to 14.5 and the shaft 5.5 to 10.5.
        p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 8.5), QPointF(10.5, 8.5), QPointF(10.5, 14.5),
                                 QPointF(5.5, 14.5), QPointF(5.5, 8.5), QPointF(1.5, 8.5)}));
    });
}

QImage RecycleBinFull()
{
    return SmallIcon([](QPainter& p) {
        // The papers over the rim, then the bin and its lid.
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(6, 0.5), QPointF(9, 1.5), QPointF(8, 5)}));
        p.setBrush(QColor(250, 236, 170));
        p.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(10, 1), QPointF(12.5, 2.5), QPointF(11.5, 5)}));
        p.setPen(QPen(QColor(60, 70, 80), 1));
        p.setBrush(QColor(150, 164, 178));
        p.drawPolygon(QPolygonF({QPointF(3, 6.5), QPointF(13, 6.5), QPointF(12, 15.5), QPointF(4, 15.5)}));
        // The rim begins at y 4.5 and so hides the lower ends of the papers at y 5; drawn before
        // them, it would leave them lying in front of the bin.
        p.drawRect(QRectF(2, 4.5, 12, 2));
        p.setPen(QPen(QColor(90, 100, 112), 1));
        for (double x : {6.0, 8.0, 10.0})
            p.drawLine(QPointF(x, 8.5), QPointF(x, 13.5));
    });
}

// ---- the toolbar's button pictures (16 x 16), made from a few shared parts -----------------------------

// A sheet of paper, the page of an entry.
void DrawSheet(QPainter& p, const QRectF& Box)
{
    p.setPen(QPen(QColor(110, 120, 140), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(Box);
    p.setPen(QPen(QColor(150, 170, 200), 1));
    // Text lines every 2.5, from 3 below the top until 1 above the bottom. A sheet from 0.5 to
    // 11.5 gets lines at 3.5, 6 and 8.5, as 11 is past the limit of 10.5; a sheet no more than 4
    // high gets none. Lines keep 2 from both sides, so Box should be wider than 4.
    for (double y = Box.top() + 3; y < Box.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(Box.left() + 2, y), QPointF(Box.right() - 2, y));
}

// Two sheets, one over the other: the marked entries.
void DrawSheets(QPainter& p)
{
    DrawSheet(p, QRectF(1.5, 0.5, 9, 11));
    DrawSheet(p, QRectF(4.5, 3.5, 9, 11));
}

// A small arrow pointing right, at Y.
void DrawRightArrow(QPainter& p, double Y, const QColor& Colour)
{
    p.setPen(QPen(Colour.darker(150), 1));
    p.setBrush(Colour);
    // The arrow spans x 8.5 to 15.5 and 4 above and below Y; with Y = 4 it takes up 0 to 8. A Y
    // below 4 or above 12 would push its head out of a 16 x 16 picture.
    p.drawPolygon(
        QPolygonF({QPointF(8.5, Y - 1.5), QPointF(11.5, Y - 1.5), QPointF(11.5, Y - 4), QPointF(15.5, Y),
                   QPointF(11.5, Y + 4), QPointF(11.5, Y + 1.5), QPointF(8.5, Y + 1.5)}));
}

// The red cross of a removal, in the lower right corner.
void DrawCross(QPainter& p)
{
    // With the pen's round caps the cross covers about 8.4 to 15.6. Like the plus, it belongs on
    // top and is drawn last.
    p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
}

// A bookmark ribbon.
void DrawRibbon(QPainter& p, double Left)
{
    p.setPen(QPen(QColor(120, 20, 40), 1));
    p.setBrush(QColor(210, 40, 70));
    // The ribbon is 6 wide and its lower edge is notched up to y 10.5. Left sets the left edge, so
    // two ribbons 4 apart overlap by 2.
    p.drawPolygon(QPolygonF({QPointF(Left, 0.5), QPointF(Left + 6, 0.5), QPointF(Left + 6, 13.5),
                             QPointF(Left + 3, 10.5), QPointF(Left, 13.5)}));
}

// A small tree of categories: a root and two children.
void DrawTree(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    // The connecting lines go first so that the folders cover their ends. Of each folder box 5
    // high, DrawFolder leaves a body only 2 high.
    p.drawLine(QPointF(4, 5), QPointF(4, 12.5));
    p.drawLine(QPointF(4, 8.5), QPointF(8, 8.5));
    p.drawLine(QPointF(4, 12.5), QPointF(8, 12.5));
    DrawFolder(p, QRectF(0.5, 0.5, 7, 5));
    DrawFolder(p, QRectF(8.5, 5.5, 7, 5));
    DrawFolder(p, QRectF(8.5, 10, 7, 5));
}

// The two letters stand one above the other in the left 9 columns, with an arrow beside them at x
// 12.5. Down chooses which end of the arrow gets the head.
QImage Letters(const QString& Top, const QString& Bottom, bool Down)
{
    return Small([=](QPainter& p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(24, 52, 104));
        p.drawText(QRectF(0, 0, 9, 8), Qt::AlignCenter, Top);
        p.drawText(QRectF(0, 8, 9, 8), Qt::AlignCenter, Bottom);
        p.setPen(QPen(QColor(0, 120, 0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12.5, 1.5), QPointF(12.5, 14));
        // The head's two arms start at back and meet at tip: pointing down they run from y 11 to
        // 14.5, pointing up from 5 to 1.5.
        const double tip = Down ? 14.5 : 1.5, back = Down ? 11 : 5;
        p.drawPolyline(QPolygonF({QPointF(10, back), QPointF(12.5, tip), QPointF(15, back)}));
    });
}

// A clock face with an arrow on its right. The flag works the other way round from the one in
// Letters: true makes this arrow point up, false down.
QImage Clock(bool Reverse)
{
    return Small([=](QPainter& p) {
        p.setPen(QPen(QColor(40, 60, 110), 1.2));
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        p.drawLine(QPointF(6, 6), QPointF(6, 2.5));
        p.drawLine(QPointF(6, 6), QPointF(8.5, 7.5));
        p.setPen(QPen(QColor(0, 120, 0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(13, 4), QPointF(13, 15));
        // The shaft runs from 4 to 15 either way; Reverse only moves the head, with its tip at 4
        // and arms from 7, or its tip at 15 and arms from 12.
        const double tip = Reverse ? 4 : 15, back = Reverse ? 7 : 12;
        p.drawPolyline(QPolygonF({QPointF(11, back), QPointF(13, tip), QPointF(15, back)}));
    });
}

QImage Calendar()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(60, 70, 90), 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(0.5, 2.5, 11, 10));
        p.setBrush(QColor(200, 50, 50));
        p.drawRect(QRectF(0.5, 2.5, 11, 3));
        p.setPen(QPen(QColor(120, 120, 140), 1));
        // Three columns by two rows give six day marks, each a single point as wide as the pen.
        for (double x : {3.0, 6.0, 9.0})
            for (double y : {8.0, 10.5})
                p.drawPoint(QPointF(x, y));
        p.setPen(QPen(QColor(0, 120, 0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(13.5, 4), QPointF(13.5, 15));
        p.drawPolyline(QPolygonF({QPointF(11.5, 12), QPointF(13.5, 15), QPointF(15.5, 12)}));
    });
}

QImage Envelope()
{
    return Small([](QPainter& p) {
        DrawSheets(p);
        p.setPen(QPen(QColor(120, 90, 30), 1));
        p.setBrush(QColor(250, 230, 170));
        p.drawRect(QRectF(5.5, 8.5, 10, 7));
        // A polyline is only stroked, not filled, so the flap appears as two lines over the
        // envelope's front.
        p.drawPolyline(QPolygonF({QPointF(5.5, 8.5), QPointF(10.5, 12.5), QPointF(15.5, 8.5)}));
    });
}

QImage Merge()
{
    return Small([](QPainter& p) {
        DrawSheet(p, QRectF(0.5, 0.5, 6, 7));
        DrawSheet(p, QRectF(0.5, 8.5, 6, 7));
        DrawSheet(p, QRectF(10.5, 4.5, 5, 8));
        p.setPen(QPen(QColor(0, 120, 0), 1.5, Qt::SolidLine, Qt::RoundCap));
        // Both lines end at (9.5, 8), just before the sheet on the right: two entries running into
        // one.
        p.drawLine(QPointF(7, 4), QPointF(9.5, 8));
        p.drawLine(QPointF(7, 12), QPointF(9.5, 8));
    });
}

QImage Delete()
{
    return Small([](QPainter& p) {
        DrawSheets(p);
        DrawCross(p);
    });
}

QImage MoveToCategory()
{
    return Small([](QPainter& p) {
        DrawSheet(p, QRectF(0.5, 0.5, 7, 9));
        DrawFolder(p, QRectF(6.5, 7.5, 9, 8));
        // The arrow takes the upper right, y 0 to 8, beside the sheet; the folder fills the lower
        // right corner.
        DrawRightArrow(p, 4, QColor(40, 150, 40));
    });
}

QImage ExportHtml()
{
    return Small([](QPainter& p) {
        DrawSheets(p);
        p.setPen(QPen(QColor(200, 60, 20), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(8, 9), QPointF(6, 12), QPointF(8, 15)}));
        p.drawPolyline(QPolygonF({QPointF(12, 9), QPointF(14, 12), QPointF(12, 15)}));
    });
}

// Draws the folder common to the monitored folder's buttons, then calls Badge with the same
// painter, so the badge lies over the folder. Badge may leave the painter moved or scaled, as
// nothing is drawn after it.
QImage MonitoredFolder(const std::function<void(QPainter&)>& Badge)
{
    return Small([=](QPainter& p) {
        DrawFolder(p, QRectF(0.5, 1.5, 12, 10));
        Badge(p);
    });
}

QImage BrowseCategories()
{
    return Small([](QPainter& p) { DrawTree(p); });
}

QImage BrowseBookmarks()
{
    return Small([](QPainter& p) {
        DrawSheet(p, QRectF(3.5, 2.5, 11, 13));
        DrawRibbon(p, 1.5);
    });
}

QImage ManageCategories()
{
    return Small([](QPainter& p) {
        DrawTree(p);
        // Places a smaller gear over the tree's lower right. DrawGear's own shift of 8 is scaled
        // too, so the centre lands at 6 + 0.6 * 8 = 10.8 and the teeth reach from 6.3 to 15.3. It
        // must come after the tree, because the painter stays changed.
        p.translate(6, 6);
        p.scale(0.6, 0.6);
        DrawGear(p);
    });
}

QImage ManageBookmarks()
{
    return Small([](QPainter& p) {
        DrawRibbon(p, 0.5);
        DrawRibbon(p, 5.5);
        p.setPen(QPen(QColor(60, 70, 90), 1));
        p.setBrush(QColor(190, 196, 206));
        p.drawRect(QRectF(11.5, 2.5, 4, 11));
    });
}

// Sets is a step, not a number of sets: 0 draws one ribbon for a plain bookmark, 1 adds a second
// for an existing set, and 2 also puts a white box behind the plus for a new set.
QImage BookmarkAdd(int Sets)
{
    return Small([=](QPainter& p) {
        DrawRibbon(p, 1.5);
        if (Sets > 0)
            DrawRibbon(p, 5.5);
        if (Sets > 1) {
            p.setPen(QPen(QColor(0, 90, 0), 1));
            p.setBrush(QColor(255, 255, 255));
            p.drawRect(QRectF(8.5, 7.5, 7, 8));
        }
        DrawPlus(p);
    });
}

QImage BookmarkRemove()
{
    return Small([](QPainter& p) {
        DrawRibbon(p, 1.5);
        DrawCross(p);
    });
}

QImage TaskPane()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(60, 70, 90), 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(0.5, 1.5, 15, 13));
        p.setBrush(QColor(80, 120, 200));
        p.drawRect(QRectF(0.5, 1.5, 15, 2.5));
        // The pane starts at y 4, where the title bar ends, and shares the window's right and
        // lower edges.
        p.setBrush(QColor(230, 236, 250));
        p.drawRect(QRectF(9.5, 4, 6, 10.5));
        p.setPen(QPen(QColor(40, 80, 180), 1));
        for (double y : {6.5, 9.0, 11.5})
            p.drawLine(QPointF(11, y), QPointF(14, y));
    });
}

QImage OpenEntries()
{
    return Small([](QPainter& p) {
        // Each window sits 3 further right and down than the one before and covers part of it,
        // leaving the title bars visible as steps; the last one ends at 15.5, so a fourth would
        // not fit.
        for (const double offset : {0.0, 3.0, 6.0}) {
            p.setPen(QPen(QColor(60, 70, 90), 1));
            p.setBrush(QColor(255, 255, 255));
            p.drawRect(QRectF(0.5 + offset, 0.5 + offset, 9, 8));
            p.setBrush(QColor(80, 120, 200));
            p.drawRect(QRectF(0.5 + offset, 0.5 + offset, 9, 2));
        }
    });
}

QImage SendToTray()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(60, 70, 90), 1));
        p.setBrush(QColor(190, 196, 206));
        p.drawRect(QRectF(0.5, 11.5, 15, 4));
        p.setBrush(QColor(80, 120, 200));
        p.drawRect(QRectF(11.5, 12.5, 3, 2));
        p.setPen(QPen(QColor(0, 120, 0), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(4, 2), QPointF(11, 9));
        // The head is a right angle at (11, 9), the end of the shaft, which makes the arrow point
        // down to the right, above the mark in the bar.
        p.drawPolyline(QPolygonF({QPointF(7, 9), QPointF(11, 9), QPointF(11, 5)}));
    });
}

QImage HelpContents()
{
    return Small([](QPainter& p) {
        p.setPen(QPen(QColor(20, 50, 120), 1));
        p.setBrush(QColor(60, 110, 210));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        // The white pen is set after the disc, since drawText takes its colour from the pen.
        p.setPen(QColor(255, 255, 255));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    });
}

// The target folder must already exist, as save does not create it. PNG is lossless, which matters
// here: a lossy format would shift the olive key pixels to neighbouring colours.
bool Save(const QImage& Picture, const QString& File)
{
    if (!Picture.save(File, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(File));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(File));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Must come before the pictures are drawn, since Qt cannot draw text without it. It also takes
    // Qt's own options, such as -platform, out of argc and argv, so the count below sees just the
    // remaining arguments.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeUiPictures <repository folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QImage icon(root.filePath(QStringLiteral("resources/icons/hicolor/32x32/apps/lorvane.png")));
    // A missing or unreadable file gives a null image, not an error. Without this test the logo
    // would be written with an empty place where the icon belongs.
    if (icon.isNull()) {
        std::fprintf(stderr, "the program icon is missing: run MakeProgramIcon first\n");
        return 1;
    }
    // Name is the file name without its ending. The whole table is filled, and so every picture
    // drawn, before the first file is written. Some drawings serve two names: the magnifying glass
    // and the gear are each made twice.
    const struct
    {
        const char* Name;
        QImage Picture;
    } pictures[] = {{"BMP_TOOLBAR_LOGO", ToolbarLogo(icon)},
                    {"BMP_CHECK_GREEN_16", CheckMark()},
                    {"BMP_KEY_RED_NORMAL", KeyRed()},
                    {"BMP_MAG_GLASS_OVER_FORM_NORMAL", MagnifyingGlass()},
                    {"BMP_GEAR_OVER_FORM_NORMAL", Gear()},
                    {"BMP_NEW_ENTRY_FROM_CLIPBOARD", NewFromClipboard()},
                    {"BMP_NEW_ENTRY_FROM_MONITORED_FOLDER", NewFromMonitoredFolder()},
                    {"BMP_NEW_ENTRY_FROM_QUICK_NOTE", NewFromQuickNote()},
                    {"BMP_MONITORED_FOLDER_PASTE_AS_TEXT", PasteAsText()},
                    {"BMP_MONITORED_FOLDER_PASTE_AS_HTML", PasteAsHtml()},
                    {"BMP_FOLDER_OPEN_16X14", FolderOpen()},
                    {"BMP_DISK_BLUE_NORMAL_15x14", DiskBlue()},
                    {"BMP_ARROWUP_FAT_RED_NORMAL", ArrowUpFatRed()},
                    {"ICO_RECYCLE_BIN_FULL_16x16", RecycleBinFull()},
                    {"BMP_MONITORED_FOLDER_PASTE", MonitoredFolder([](QPainter& p) {
                         // The shift comes before the scaling, so it counts in whole pixels;
                         // swapped, it would shrink to 3 and 2.25. The clipboard's left edge lands
                         // at 4 + 0.75 * 1.5 = 5.125, and its outline gets thinner by the same
                         // factor.
                         p.translate(4, 3);
                         p.scale(0.75, 0.75);
                         DrawClipboard(p);
                     })},
                    {"BMP_MONITORED_FOLDER_ADD_TO_ENTRY", MonitoredFolder([](QPainter& p) {
                         DrawSheet(p, QRectF(10.5, 5.5, 5, 10));
                         DrawRightArrow(p, 8, QColor(40, 150, 40));
                     })},
                    {"BMP_MONITORED_FOLDER_MANAGE", MonitoredFolder([](QPainter& p) {
                         p.setPen(QPen(QColor(60, 70, 90), 1.6, Qt::SolidLine, Qt::RoundCap));
                         p.drawLine(QPointF(9, 15), QPointF(15, 9));
                         p.setBrush(QColor(96, 104, 120));
                         p.drawEllipse(QRectF(12.5, 6.5, 3, 3));
                     })},
                    {"BMP_MONITORED_FOLDER_EXPLORE", MonitoredFolder([](QPainter& p) {
                         p.setPen(QPen(QColor(40, 60, 110), 1.4));
                         p.setBrush(QColor(200, 225, 250));
                         p.drawEllipse(QRectF(7.5, 6.5, 6, 6));
                         p.setPen(QPen(QColor(90, 60, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
                         p.drawLine(QPointF(13, 12), QPointF(15, 14.5));
                     })},
                    {"BMP_MONITORED_FOLDER_CLEAR", MonitoredFolder([](QPainter& p) { DrawCross(p); })},
                    {"BMP_SELECTED_MERGE", Merge()},
                    {"BMP_SELECTED_DELETE", Delete()},
                    {"BMP_SELECTED_MOVE_TO_CATEGORY", MoveToCategory()},
                    {"BMP_SELECTED_EMAIL", Envelope()},
                    {"BMP_SELECTED_EXPORT_HTML", ExportHtml()},
                    {"BMP_BROWSE_CATEGORIES", BrowseCategories()},
                    {"BMP_BROWSE_BOOKMARKS", BrowseBookmarks()},
                    {"BMP_BROWSE_SEARCH", MagnifyingGlass()},
                    {"BMP_MANAGE_CATEGORIES", ManageCategories()},
                    {"BMP_MANAGE_BOOKMARKS", ManageBookmarks()},
                    {"BMP_BOOKMARK_ADD", BookmarkAdd(0)},
                    {"BMP_BOOKMARK_ADD_TO_SET", BookmarkAdd(1)},
                    {"BMP_BOOKMARK_ADD_TO_NEW_SET", BookmarkAdd(2)},
                    {"BMP_BOOKMARK_REMOVE", BookmarkRemove()},
                    {"BMP_SORT_LAST_MODIFIED", Calendar()},
                    {"BMP_SORT_CREATION_ORDER", Clock(false)},
                    {"BMP_SORT_CREATION_ORDER_REVERSE", Clock(true)},
                    {"BMP_SORT_TITLE", Letters(QStringLiteral("A"), QStringLiteral("Z"), true)},
                    {"BMP_VIEW_TASK_ASSISTANT", TaskPane()},
                    {"BMP_VIEW_OPEN_ENTRIES", OpenEntries()},
                    {"BMP_APP_SEND_TO_TRAYBAR", SendToTray()},
                    {"BMP_APP_SETTINGS", Gear()},
                    {"BMP_HELP_CONTENTS", HelpContents()},
                    {"BMP_REC_ADD", RecordAdd()},
                    {"BMP_REC_DELETE", RecordDelete()},
                    {"BMP_PENCIL_OVER_FOLDER_NORMAL", PencilOverFolder()}};
    // The first failure ends the run with 1; pictures saved before it stay on disk, so
    // resources/ui may then hold a mix of new and old files.
    for (const auto& [name, picture] : pictures)
        if (!Save(picture, root.filePath(QStringLiteral("resources/ui/%1.png").arg(QLatin1String(name)))))
            return 1;
    return 0;
}
