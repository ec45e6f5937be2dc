/*
 * Draws a raised panel whose bottom-right corner works as a resize handle. Painting and hit
 * testing share one test of whether the grip shows, so a maximized target has no grip to press. A
 * press on the grip first offers the resize to the window system; if that declines, the press
 * records a start point and size, from which later moves compute the new size until the left
 * button is released.
 */
#include "SizeGripPanel.h"

#include "Gui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {
const QString SizeHandleName = QStringLiteral("BMP_SIZE_HANDLE");
// The grip's square, measured from the bevel.
constexpr int GripSize = 12;
} // namespace

TSizeGripPanel::TSizeGripPanel(QWidget* Parent) : QFrame(Parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
}

void TSizeGripPanel::SetSizeGrip(bool Value)
{
    FSizeGrip = Value;
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // on mere hovering.
    setMouseTracking(Value);
    update();
}

QWidget* TSizeGripPanel::SizedWidget() const
{
    // The QPointer turns null when the set widget is destroyed, so the grip then falls back to the
    // window.
    return FSizedWidget ? FSizedWidget.data() : window();
}

void TSizeGripPanel::SetSizedWidget(QWidget* Value)
{
    FSizedWidget = Value;
    update();
}

bool TSizeGripPanel::GripShown() const
{
    return FSizeGrip && !SizedWidget()->isMaximized();
}

int TSizeGripPanel::HitTest(QPoint Point) const
{
    // At width 100 and bevel 1 the grip covers x from 88 to 99.
    if (GripShown() && Point.x() > width() - BevelWidth() - GripSize &&
        Point.y() > height() - BevelWidth() - GripSize)
        return HTBOTTOMRIGHT;
    return HTCLIENT;
}

void TSizeGripPanel::paintEvent(QPaintEvent* Event)
{
    QFrame::paintEvent(Event);
    if (!GripShown())
        return;
    QPainter painter(this);
    DrawTransparentBitmap(painter, LoadBitmapResource(SizeHandleName), width() - BevelWidth() - GripSize,
                          height() - BevelWidth() - GripSize, clOlive);
}

void TSizeGripPanel::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || HitTest(Event->position().toPoint()) != HTBOTTOMRIGHT) {
        QFrame::mousePressEvent(Event);
        return;
    }
    // The window system resizes a window where it can; otherwise the panel follows the mouse itself.
    QWidget* sized = SizedWidget();
    QWindow* handle = sized->isWindow() ? sized->windowHandle() : nullptr;
    if (handle && handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge))
        return;
    FResizing = true;
    // Global coordinates, because the panel itself may move as the sized widget grows.
    FPressedAt = Event->globalPosition().toPoint();
    FStartSize = sized->size();
}

void TSizeGripPanel::mouseMoveEvent(QMouseEvent* Event)
{
    if (FResizing) {
        // Measured from the press, not from the last move: 300 x 200 dragged by (20, -10) becomes
        // 320 x 190.
        const QPoint moved = Event->globalPosition().toPoint() - FPressedAt;
        SizedWidget()->resize(FStartSize + QSize(moved.x(), moved.y()));
        return;
    }
    if (HitTest(Event->position().toPoint()) == HTBOTTOMRIGHT)
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
    QFrame::mouseMoveEvent(Event);
}

void TSizeGripPanel::mouseReleaseEvent(QMouseEvent* Event)
{
    if (FResizing && Event->button() == Qt::LeftButton) {
        FResizing = false;
        return;
    }
    QFrame::mouseReleaseEvent(Event);
}
