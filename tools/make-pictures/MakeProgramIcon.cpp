// Draws the program icon of Lorvane, a blue book with a golden bookmark ribbon, at every size the icon
// theme gets: "<folder>/hicolor/<N>x<N>/apps/lorvane.png" for N = 16, 24, 32, 48, 64, 128 and 256.
// Argument: the icons folder (resources/icons).
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {
QImage Draw(int Size)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = Size;
    const qreal line = qMax<qreal>(1.0, s / 32.0);

    // The pages: a white block below and to the right of the cover.
    const QRectF pages(s * 0.20, s * 0.12, s * 0.66, s * 0.80);
    QLinearGradient paper(pages.topLeft(), pages.bottomLeft());
    paper.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    paper.setColorAt(1.0, QColor(0xD8, 0xDC, 0xE4));
    painter.setPen(QPen(QColor(0x70, 0x78, 0x88), line));
    painter.setBrush(paper);
    painter.drawRoundedRect(pages, s * 0.04, s * 0.04);

    // The cover.
    const QRectF cover(s * 0.12, s * 0.06, s * 0.66, s * 0.80);
    QLinearGradient blue(cover.topLeft(), cover.topRight());
    blue.setColorAt(0.0, QColor(0x17, 0x3B, 0x78));
    blue.setColorAt(0.18, QColor(0x2A, 0x5C, 0xB0));
    blue.setColorAt(1.0, QColor(0x4A, 0x80, 0xD6));
    painter.setPen(QPen(QColor(0x10, 0x2A, 0x55), line));
    painter.setBrush(blue);
    painter.drawRoundedRect(cover, s * 0.05, s * 0.05);

    // The spine's edge and a label on the cover (left out where they would only blur).
    if (Size >= 24) {
        painter.setPen(QPen(QColor(0x10, 0x2A, 0x55, 0xA0), line));
        painter.drawLine(QPointF(cover.left() + s * 0.10, cover.top() + line),
                         QPointF(cover.left() + s * 0.10, cover.bottom() - line));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE8, 0xF0, 0xFF, 0xE0));
        painter.drawRoundedRect(QRectF(s * 0.32, s * 0.22, s * 0.36, s * 0.12), s * 0.02, s * 0.02);
    }

    // The ribbon, hanging out below the book, with a notched end.
    const qreal left = s * 0.50, width = s * 0.13, top = s * 0.06, bottom = s * 0.97;
    QPainterPath ribbon;
    ribbon.moveTo(left, top);
    ribbon.lineTo(left + width, top);
    ribbon.lineTo(left + width, bottom);
    ribbon.lineTo(left + width / 2, bottom - width * 0.7);
    ribbon.lineTo(left, bottom);
    ribbon.closeSubpath();
    QLinearGradient gold(left, 0, left + width, 0);
    gold.setColorAt(0.0, QColor(0xFF, 0xD8, 0x4A));
    gold.setColorAt(1.0, QColor(0xD0, 0x8A, 0x10));
    painter.setPen(QPen(QColor(0x8A, 0x56, 0x00), line));
    painter.setBrush(gold);
    painter.drawPath(ribbon);
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <icons folder>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = root.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        const QString file = folder + QStringLiteral("/lorvane.png");
        if (!QDir().mkpath(folder) || !Draw(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
