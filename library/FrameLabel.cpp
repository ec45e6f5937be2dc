/*
 * Paints a caption bar entirely from the current field values. The setters only store a value and
 * ask for a repaint, so nothing derived is cached, and paintEvent draws the fade, then the frame,
 * then the text over both.
 */
#include "FrameLabel.h"

#include <QPainter>
#include <QPen>

#include <climits>

TFrameLabel::TFrameLabel(QWidget* Parent) : TFrameLabel(QString(), Parent) {}

TFrameLabel::TFrameLabel(const QString& Caption, QWidget* Parent) : QLabel(Caption, Parent)
{
    QFont font = this->font();
    font.setFamily(QStringLiteral("Verdana"));
    font.setBold(true);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ToQColor(clNavy));
    setPalette(palette);
}

void TFrameLabel::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

void TFrameLabel::SetFrameColor(TColor Value)
{
    FFrameColor = Value;
    update();
}

void TFrameLabel::SetFrameWidth(int Value)
{
    FFrameWidth = Value;
    update();
}

void TFrameLabel::SetMargin(int Value)
{
    FMargin = Value;
    update();
}

void TFrameLabel::SetFadeSpeed(int Value)
{
    FFadeSpeed = Value;
    update();
}

TColor TFrameLabel::FadedColor() const
{
    const TColor color = ColorToRGB(FColor);
    // The remainder keeps the amount within 0 to 255: 300 lightens by 44, -300 darkens by 44, and
    // 256 leaves the colour unchanged.
    if (FFadeSpeed >= 0)
        return LightenColor(color, FFadeSpeed % 256);
    return DarkenColor(color, (-FFadeSpeed) % 256);
}

void TFrameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // The fill paints one row more than the rectangle's height, so h - 1 covers exactly the h
    // rows.
    FillGradient(painter, MakeRect(0, 0, w, h - 1), FColor, FadedColor(), false);
    // A width of 0 must skip the drawing, because QPen takes 0 as a one-pixel cosmetic pen.
    if (FFrameWidth != 0) {
        QPen pen(ToQColor(FFrameColor));
        pen.setWidth(FFrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, w - 1, h - 1));
    }

    const QRect area = MakeRect(2 * FMargin, 0, w - 2 * FMargin, h);
    const int align = int(alignment() & Qt::AlignHorizontal_Mask);
    const QFontMetrics metrics(font());
    // The very tall rectangle lets the wrapped text take its full height; half of INT_MAX leaves
    // room for coordinate sums.
    const QRect measured =
        metrics.boundingRect(QRect(area.x(), 0, area.width(), INT_MAX / 2), Qt::TextWordWrap | align, text());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // In a height of 40 a text of 26 starts at 7. A text that does not fit becomes one elided line
    // at the top.
    if (measured.height() < area.height()) {
        const QRect centred(area.x(), area.y() + (area.height() - measured.height()) / 2, area.width(),
                            measured.height());
        painter.drawText(centred, Qt::TextWordWrap | align, text());
    } else
        painter.drawText(area, Qt::TextSingleLine | Qt::AlignTop | align,
                         metrics.elidedText(text(), Qt::ElideRight, area.width()));
}
