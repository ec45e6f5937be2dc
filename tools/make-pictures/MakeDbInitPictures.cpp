// Draws the pictures of the database wizard: "SetupIcon.jpg", the 52 x 52 picture of every page
// header (on the header's white), and "ICO_0.png", the window and application icon (transparent).
// Both show a database drum with a spark: a database being made.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <cstdio>

namespace {
// A drum of three discs within the square of side Size, its lower left part; the upper right
// quarter is left for the spark.
void DrawDrum(QPainter& painter, qreal size)
{
    const qreal left = size * 0.08, width = size * 0.62;
    const qreal top = size * 0.22, height = size * 0.70;
    const qreal lid = width * 0.32; // height of a disc's ellipse
    QLinearGradient body(left, 0, left + width, 0);
    body.setColorAt(0.0, QColor(0x1F, 0x4E, 0x9C));
    body.setColorAt(0.45, QColor(0x5B, 0x93, 0xE6));
    body.setColorAt(1.0, QColor(0x17, 0x3B, 0x78));
    const QPen outline(QColor(0x10, 0x2A, 0x55), qMax<qreal>(1.0, size / 40.0));

    QPainterPath side;
    side.moveTo(left, top + lid / 2);
    side.lineTo(left, top + height - lid / 2);
    side.arcTo(QRectF(left, top + height - lid, width, lid), 180, 180);
    side.lineTo(left + width, top + lid / 2);
    side.arcTo(QRectF(left, top, width, lid), 0, -180);
    painter.setPen(outline);
    painter.setBrush(body);
    painter.drawPath(side);

    // The seams between the discs.
    painter.setBrush(Qt::NoBrush);
    for (int seam = 1; seam <= 2; ++seam) {
        const qreal y = top + (height - lid) * seam / 3.0;
        painter.drawArc(QRectF(left, y, width, lid), 180 * 16, 180 * 16);
    }

    QLinearGradient cover(left, top, left + width, top + lid);
    cover.setColorAt(0.0, QColor(0xA9, 0xCB, 0xF7));
    cover.setColorAt(1.0, QColor(0x4A, 0x7F, 0xD0));
    painter.setBrush(cover);
    painter.drawEllipse(QRectF(left, top, width, lid));
}

// A four-pointed spark centred at (X, Y) with the given radius.
void DrawSpark(QPainter& painter, qreal x, qreal y, qreal radius)
{
    QPolygonF star;
    for (int point = 0; point < 8; ++point) {
        const qreal angle = M_PI / 4 * point - M_PI / 2;
        const qreal r = point % 2 == 0 ? radius : radius * 0.28;
        star << QPointF(x + r * qCos(angle), y + r * qSin(angle));
    }
    QLinearGradient gold(x - radius, y - radius, x + radius, y + radius);
    gold.setColorAt(0.0, QColor(0xFF, 0xE8, 0x7A));
    gold.setColorAt(1.0, QColor(0xE0, 0x9A, 0x10));
    painter.setPen(QPen(QColor(0x9A, 0x62, 0x00), qMax<qreal>(1.0, radius / 12.0)));
    painter.setBrush(gold);
    painter.drawPolygon(star);
}

QImage Draw(int size, const QColor& background)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawDrum(painter, size);
    DrawSpark(painter, size * 0.76, size * 0.24, size * 0.22);
    DrawSpark(painter, size * 0.90, size * 0.52, size * 0.09);
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const bool ok = Draw(52, Qt::white)
                        .convertToFormat(QImage::Format_RGB32)
                        .save(folder.filePath(QStringLiteral("SetupIcon.jpg")), "JPG", 95) &&
                    Draw(48, Qt::transparent).save(folder.filePath(QStringLiteral("ICO_0.png")), "PNG");
    if (!ok)
        std::fprintf(stderr, "cannot write the pictures\n");
    return ok ? 0 : 1;
}
