/*
 * Paints a label's caption and its run of dots as one string, cut off at the contents rectangle.
 */
#include "EllipsisLabel.h"

#include <QPainter>

namespace {
// The clip in paintEvent cuts the surplus dots, so no text width has to be measured.
constexpr int LeaderLength = 300;
}

TEllipsisLabel::TEllipsisLabel(QWidget* Parent) : TEllipsisLabel(QString(), Parent) {}

TEllipsisLabel::TEllipsisLabel(const QString& Caption, QWidget* Parent) : QLabel(Caption, Parent) {}

void TEllipsisLabel::SetShowEllipsis(bool Value)
{
    if (Value == FShowEllipsis)
        return;
    FShowEllipsis = Value;
    update();
}

QString TEllipsisLabel::PaintedText() const
{
    if (!FShowEllipsis)
        return text();
    const QString leader(LeaderLength, QLatin1Char('.'));
    // Right-aligned text that is too wide overflows on the left, so the dots are cut there and the
    // caption keeps the right edge.
    if (alignment() & Qt::AlignRight)
        return leader + text();
    return text() + leader;
}

void TEllipsisLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, PaintedText());
}
