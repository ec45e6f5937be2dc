// Draws the pictures of the main program's windows that are not drawn elsewhere: the toolbar logo
// "BMP_TOOLBAR_LOGO" (250 x 44, olive where the toolbar's gradient shows through), with the program
// icon (drawn first by MakeProgramIcon) beside the name, and the green tick "BMP_CHECK_GREEN_16" of the
// settings dialog's toolbar list. Argument: the repository's root folder.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {
const QRgb Olive = qRgb(128, 128, 0);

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
    QImage keyed(Drawn.size(), QImage::Format_RGB32);
    const QColor ground(226, 230, 238);
    for (int y = 0; y < Drawn.height(); ++y)
        for (int x = 0; x < Drawn.width(); ++x) {
            const QColor c = Drawn.pixelColor(x, y);
            if (c.alpha() < 48) {
                keyed.setPixel(x, y, Olive);
                continue;
            }
            const double a = c.alphaF();
            keyed.setPixel(x, y,
                           qRgb(int(c.red() * a + ground.red() * (1 - a)),
                                int(c.green() * a + ground.green() * (1 - a)),
                                int(c.blue() * a + ground.blue() * (1 - a))));
        }
    return keyed;
}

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
    p.end();
    return Keyed(drawn);
}

QImage CheckMark()
{
    QImage drawn(16, 16, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0, 128, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    p.end();
    return Keyed(drawn);
}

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
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeUiPictures <repository folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QImage icon(root.filePath(QStringLiteral("resources/icons/hicolor/32x32/apps/lorvane.png")));
    if (icon.isNull()) {
        std::fprintf(stderr, "the program icon is missing: run MakeProgramIcon first\n");
        return 1;
    }
    const bool ok =
        Save(ToolbarLogo(icon), root.filePath(QStringLiteral("resources/ui/BMP_TOOLBAR_LOGO.png"))) &&
        Save(CheckMark(), root.filePath(QStringLiteral("resources/ui/BMP_CHECK_GREEN_16.png")));
    if (!ok)
        return 1;
    return 0;
}
