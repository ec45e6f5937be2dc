/*
 * Shows one of three named bitmaps according to the mouse, and emits OnClick when a left press is
 * released inside. The handlers update FLook, and painting asks CurrentBitmap which name belongs
 * to it. FClickPending is kept apart from the look: a press sets it, a double click clears it and
 * the release uses it up.
 */
#include "ResSpeedBtn3State.h"

#include "Gui.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <initializer_list>

namespace {
constexpr int DefaultSize = 16;
} // namespace

TResSpeedBtn3State::TResSpeedBtn3State(QWidget* Parent) : QWidget(Parent)
{
    resize(DefaultSize, DefaultSize);
    // A layout then takes sizeHint as the exact size, which is why each bitmap setter calls
    // updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void TResSpeedBtn3State::SetBitmapNormal(const QString& Value)
{
    FBitmapNormal = Value;
    updateGeometry();
}

void TResSpeedBtn3State::SetBitmapHighlighted(const QString& Value)
{
    FBitmapHighlighted = Value;
    updateGeometry();
}

void TResSpeedBtn3State::SetBitmapDown(const QString& Value)
{
    FBitmapDown = Value;
    updateGeometry();
}

QSize TResSpeedBtn3State::sizeHint() const
{
    // Starts out invalid and grows in each direction separately: pictures of 16 x 20 and 24 x 12
    // give 24 x 20.
    QSize largest;
    for (const QString* name : {&FBitmapNormal, &FBitmapHighlighted, &FBitmapDown})
        if (!name->isEmpty())
            largest = largest.expandedTo(LoadBitmapResource(*name).size());
    return largest.isEmpty() ? QSize(DefaultSize, DefaultSize) : largest;
}

QString TResSpeedBtn3State::CurrentBitmap() const
{
    // Tested first, because a pressed button is normally hot too.
    if (Down())
        return FBitmapDown;
    return Hot() ? FBitmapHighlighted : FBitmapNormal;
}

void TResSpeedBtn3State::paintEvent(QPaintEvent*)
{
    const QImage picture = LoadBitmapResource(CurrentBitmap());
    // There is no fallback to the normal bitmap: a look whose picture does not load paints
    // nothing.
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

void TResSpeedBtn3State::enterEvent(QEnterEvent* Event)
{
    if (FLook.Enter(isEnabled()))
        update();
    QWidget::enterEvent(Event);
}

void TResSpeedBtn3State::leaveEvent(QEvent* Event)
{
    if (FLook.Leave(isEnabled()))
        update();
    QWidget::leaveEvent(Event);
}

void TResSpeedBtn3State::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        FLook.SetDown(true);
        // Leaving ends the down look but not this flag, so a press dragged out and back still
        // clicks when released inside.
        FClickPending = true;
        update();
    }
    QWidget::mousePressEvent(Event);
}

void TResSpeedBtn3State::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The base class would take the second press for a new one, and its release for a second click.
    if (Event->button() == Qt::LeftButton) {
        FLook.SetDown(true);
        FClickPending = false;
        update();
    }
    // Keeps the event from going on to the parent widget.
    Event->accept();
}

void TResSpeedBtn3State::mouseMoveEvent(QMouseEvent* Event)
{
    if (FLook.Move(rect().contains(Event->position().toPoint()), isEnabled()))
        update();
    QWidget::mouseMoveEvent(Event);
}

void TResSpeedBtn3State::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        FLook.SetDown(false);
        update();
        const bool click = FClickPending && rect().contains(Event->position().toPoint());
        // Cleared before the signal. The button must outlive its slots, as the base class call
        // follows.
        FClickPending = false;
        if (click)
            emit OnClick();
    }
    QWidget::mouseReleaseEvent(Event);
}
