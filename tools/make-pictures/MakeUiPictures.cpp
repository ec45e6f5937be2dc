// Draws the pictures of the main program's windows that are not drawn elsewhere: the toolbar logo
// "BMP_TOOLBAR_LOGO" (250 x 44, olive where the toolbar's gradient shows through), with the program
// icon (drawn first by MakeProgramIcon) beside the name; the green tick "BMP_CHECK_GREEN_16" of the
// settings dialog's toolbar list; the entry browser's key of protected entries "BMP_KEY_RED_NORMAL" and
// the pictures of its search buttons "BMP_MAG_GLASS_OVER_FORM_NORMAL" and "BMP_GEAR_OVER_FORM_NORMAL"
// (16 x 16 each). Argument: the repository's root folder.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <functional>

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

QImage Small(const std::function<void(QPainter&)>& Draw)
{
    QImage drawn(16, 16, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    Draw(p);
    p.end();
    return Keyed(drawn);
}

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
        p.setPen(QPen(QColor(90, 60, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
    });
}

QImage Gear()
{
    return Small([](QPainter& p) {
        p.translate(8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(96, 104, 120));
        for (int tooth = 0; tooth < 8; ++tooth) {
            p.drawRect(QRectF(-1.5, -7.5, 3, 4));
            p.rotate(45);
        }
        p.drawEllipse(QRectF(-5.5, -5.5, 11, 11));
        p.setBrush(QColor(226, 230, 238));
        p.drawEllipse(QRectF(-2, -2, 4, 4));
    });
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
    const struct
    {
        const char* Name;
        QImage Picture;
    } pictures[] = {{"BMP_TOOLBAR_LOGO", ToolbarLogo(icon)},
                    {"BMP_CHECK_GREEN_16", CheckMark()},
                    {"BMP_KEY_RED_NORMAL", KeyRed()},
                    {"BMP_MAG_GLASS_OVER_FORM_NORMAL", MagnifyingGlass()},
                    {"BMP_GEAR_OVER_FORM_NORMAL", Gear()}};
    for (const auto& [name, picture] : pictures)
        if (!Save(picture, root.filePath(QStringLiteral("resources/ui/%1.png").arg(QLatin1String(name)))))
            return 1;
    return 0;
}
