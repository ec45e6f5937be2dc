#include "ResSpeedBtn3State.h"

#include "Gui.h"
#include "ResBtBtn.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

TResSpeedBtn3State::TResSpeedBtn3State(QWidget* Parent) : QWidget(Parent)
{
    resize(16, 16);
    setMouseTracking(true);
}

QString TResSpeedBtn3State::CurrentBitmap() const
{
    if (FDown)
        return FBitmapDown;
    return FHot ? FBitmapHighlighted : FBitmapNormal;
}

void TResSpeedBtn3State::paintEvent(QPaintEvent*)
{
    const QImage picture = LoadBitmapResource(CurrentBitmap());
    if (picture.isNull())
        return;
    QPainter p(this);
    if (isEnabled()) {
        DrawTransparentBitmap(p, picture, 0, 0, clOlive);
    } else {
        QPixmap pixels = QPixmap::fromImage(picture);
        DrawGreyedBitmapHandle(p, QRect(QPoint(0, 0), picture.size()), pixels);
    }
}

void TResSpeedBtn3State::MouseEnter()
{
    if (FInside)
        return;
    FInside = true;
    if (!isEnabled())
        return;
    FHot = true;
    update();
}

void TResSpeedBtn3State::MouseLeave()
{
    if (!FInside)
        return;
    FInside = false;
    FHot = false;
    FDown = false;
    update();
}

void TResSpeedBtn3State::enterEvent(QEnterEvent* Event)
{
    MouseEnter();
    QWidget::enterEvent(Event);
}

void TResSpeedBtn3State::leaveEvent(QEvent* Event)
{
    MouseLeave();
    QWidget::leaveEvent(Event);
}

void TResSpeedBtn3State::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        FDown = true;
        FClickPending = true;
        update();
    }
    QWidget::mousePressEvent(Event);
}

void TResSpeedBtn3State::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The base class would take the second press for a new one, and its release for a second click.
    if (Event->button() == Qt::LeftButton) {
        FDown = true;
        FClickPending = false;
        update();
    }
    Event->accept();
}

void TResSpeedBtn3State::mouseMoveEvent(QMouseEvent* Event)
{
    // While the button is held the mouse stays with the control; leaving and coming back still count.
    if (rect().contains(Event->position().toPoint()))
        MouseEnter();
    else
        MouseLeave();
    QWidget::mouseMoveEvent(Event);
}

void TResSpeedBtn3State::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        FDown = false;
        update();
        const bool click = FClickPending && rect().contains(Event->position().toPoint());
        FClickPending = false;
        if (click)
            emit OnClick();
    }
    QWidget::mouseReleaseEvent(Event);
}
