#include "BGroupBox.h"

#include "system/Exceptions.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
const QString CurveRadiusRange = QStringLiteral("CurveRadius must be between 0 and 16");

// A rounded rectangle (Left, Top, Right, Bottom) whose corners are arcs of an ellipse Radius wide and
// high, outlined on its outermost pixels (the outline runs through the pixels' centres).
QPainterPath RoundedRectangle(const QRect& Rect, int Radius)
{
    QPainterPath path;
    if (Rect.width() < 1 || Rect.height() < 1)
        return path;
    const QRectF outline(Rect.x() + 0.5, Rect.y() + 0.5, Rect.width() - 1, Rect.height() - 1);
    if (Radius <= 0)
        path.addRect(outline);
    else
        path.addRoundedRect(outline, Radius / 2.0, Radius / 2.0);
    return path;
}
} // namespace

TBGroupBox::TBGroupBox(QWidget* Parent) : TBGroupBox(QString(), Parent) {}

TBGroupBox::TBGroupBox(const QString& Caption, QWidget* Parent) : QGroupBox(Caption, Parent) {}

void TBGroupBox::SetBorderColor(TColor Value)
{
    FBorderColor = Value;
    update();
}

void TBGroupBox::SetCurveRadius(int Value)
{
    if (Value < 0 || Value > 16)
        throw Exception(CurveRadiusRange);
    FCurveRadius = Value;
    update();
}

void TBGroupBox::SetDrawTab(bool Value)
{
    FDrawTab = Value;
    update();
}

void TBGroupBox::SetTabFont(const TFont& Value)
{
    FTabFont = Value;
    update();
}

int TBGroupBox::TabHeight() const
{
    return static_cast<int>(std::nearbyint(1.8 * QFontMetrics(FTabFont.Font).height()));
}

int TBGroupBox::FrameTop() const
{
    return std::max(TabHeight() / 2 - 1, FCurveRadius);
}

QRect TBGroupBox::TabRect() const
{
    const int captionWidth = QFontMetrics(FTabFont.Font).horizontalAdvance(title());
    if (FDrawTab)
        return MakeRect(0, 0, captionWidth + FCurveRadius, TabHeight());
    return MakeRect(8, 0, captionWidth + 14, 2 * FrameTop());
}

void TBGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QWidget* parent = parentWidget();
    const QColor parentColor =
        parent ? parent->palette().color(parent->backgroundRole()) : palette().color(QPalette::Window);
    const QColor color = palette().color(backgroundRole());
    const QColor border = ToQColor(FBorderColor);
    const int frameTop = FrameTop();
    const QRect tab = TabRect();
    const QRect box = MakeRect(0, frameTop, width(), height());

    // Outside the rounded corners and above the box the parent shows.
    painter.fillRect(rect(), parentColor);

    // Tab and box as one shape: their outlines meet without a line across the join, and the left edge
    // runs straight through it.
    QPainterPath shape = RoundedRectangle(box, FCurveRadius);
    if (FDrawTab && tab.width() > 0) {
        shape = shape.united(RoundedRectangle(tab, FCurveRadius));
        // Between the tab's straight left edge and the box's the outline stays straight.
        const double half = FCurveRadius / 2.0;
        QPainterPath join;
        join.addRect(QRectF(0.5, tab.y() + 0.5 + half, std::max(half, 1.0), frameTop - tab.y()));
        shape = shape.united(join);
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(color);
    painter.drawPath(shape);
    if (!FDrawTab)
        painter.fillRect(MakeRect(tab.x(), frameTop, tab.x() + tab.width(), frameTop + 1), color);

    painter.setFont(FTabFont.Font);
    painter.setPen(ToQColor(FTabFont.Color));
    painter.drawText(tab.adjusted(0, 0, 0, -2), Qt::AlignCenter | Qt::TextSingleLine, title());
}
