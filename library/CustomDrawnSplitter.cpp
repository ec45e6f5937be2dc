/*
 * A splitter whose bar shows grip dots and a button that shrinks one region, the control, to the
 * minimum size and brings it back. The splitter holds the settings and the minimized state, while
 * the bar between the first two regions handles the mouse and paints both. Drags and
 * SetControlSize move the bar through MoveTo, which applies the minimum sizes and clamps the
 * position. Both then end in StopSizing, which compares the control's size with the minimum and
 * emits OnMinimize or OnRestore on a change. Further bars keep QSplitterHandle's own mouse
 * behaviour.
 */
#include "CustomDrawnSplitter.h"

#include "CtrlUtil.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
const QString ClickToRestore = QStringLiteral("Click to restore");
const QString ClickToMinimize = QStringLiteral("Click to minimize");
const QString DragToResize = QStringLiteral("Drag to resize");

// A press and release at most this far apart along the sizing axis count as a click on the button.
constexpr int ClickTolerance = 5;

// QRect::right() is x + width - 1. The drawing code works with the edge one past the last pixel,
// which this and Bottom return.
int Right(const QRect& Rect)
{
    return Rect.x() + Rect.width();
}

int Bottom(const QRect& Rect)
{
    return Rect.y() + Rect.height();
}

// The rows of the button's arrow: the margin made odd, halved, made odd again (at least 1).
int ArrowRows(int ButtonDotMargin)
{
    // A margin of 6 becomes 7, halves to 3 and gives 3 rows; 4 becomes 5, halves to 2 and gives 1.
    // A margin of 0 ends at -1, which the final max lifts to 1. An odd count gives the arrow a
    // middle row to centre on.
    int m = ButtonDotMargin;
    if (m % 2 == 0)
        ++m;
    int n = m / 2;
    if (n % 2 == 0)
        --n;
    return std::max(n, 1);
}
} // namespace

// --- the bar --------------------------------------------------------------------------------------

TCustomDrawnSplitterHandle::TCustomDrawnSplitterHandle(Qt::Orientation Orientation,
                                                       TCustomDrawnSplitter* Parent)
    : QSplitterHandle(Orientation, Parent)
{
    // Without tracking, move events arrive only while a mouse button is held, and the hover colour
    // and the hints would not follow the mouse.
    setMouseTracking(true);
}

TCustomDrawnSplitter* TCustomDrawnSplitterHandle::Owner() const
{
    // The constructor accepts no parent but a TCustomDrawnSplitter, which is what the static_cast
    // relies on.
    return static_cast<TCustomDrawnSplitter*>(splitter());
}

bool TCustomDrawnSplitterHandle::IsMainBar() const
{
    // QSplitter also keeps a hidden handle at index 0, so the bar between the first two regions
    // has index 1.
    return Owner()->indexOf(const_cast<TCustomDrawnSplitterHandle*>(this)) == 1;
}

// Centres the button along the bar and leaves one pixel free at both sides across it. On an
// upright bar 8 wide and 400 high, a button length of 100 gives x from 1 to 7 and y from 150 to
// 250.
QRect TCustomDrawnSplitterHandle::ButtonRect() const
{
    const int length = Owner()->ButtonLength();
    if (IsVertical()) {
        const int y0 = (height() - length) / 2;
        return MakeRect(1, y0, width() - 1, y0 + length);
    }
    const int x0 = (width() - length) / 2;
    return MakeRect(x0, 1, x0 + length, height() - 1);
}

bool TCustomDrawnSplitterHandle::OverButton(QPoint Point) const
{
    if (!Owner()->ShowButton() || !IsMainBar())
        return false;
    // The hit area takes in the free pixel at both sides, so the button reacts across the whole
    // thickness of the bar.
    const QRect hit = IsVertical() ? ButtonRect().adjusted(-1, 0, 1, 0) : ButtonRect().adjusted(0, -1, 0, 1);
    return hit.contains(Point);
}

QCursor TCustomDrawnSplitterHandle::RestingCursor() const
{
    return QCursor(IsVertical() ? Qt::SplitHCursor : Qt::SplitVCursor);
}

// The state is 0 at rest, 1 with the mouse over the button and 2 while it is pressed.
void TCustomDrawnSplitterHandle::SetButtonState(int Value)
{
    if (!Owner()->ShowButton())
        return;
    if (Value != FButtonState) {
        FButtonState = Value;
        update(ButtonRect().adjusted(-1, -1, 1, 1));
    }
    // The cursor is set even when the state has not changed, because leaveEvent replaces it
    // without touching the state.
    setCursor(FButtonState == 0 ? RestingCursor() : Owner()->ButtonCursor());
}

void TCustomDrawnSplitterHandle::MoveTo(int Position)
{
    // The minimum sizes must be in place before the move, since QSplitter would otherwise stop the
    // bar at the regions' own minimum hints.
    Owner()->ApplyMinSize();
    moveSplitter(Owner()->ClampPosition(Position));
}

void TCustomDrawnSplitterHandle::mousePressEvent(QMouseEvent* Event)
{
    if (!IsMainBar()) {
        QSplitterHandle::mousePressEvent(Event);
        return;
    }
    if (Event->button() != Qt::LeftButton)
        return;
    FPressedOnButton = OverButton(Event->position().toPoint());
    if (FPressedOnButton)
        SetButtonState(2);
    FPressedAt = Event->globalPosition().toPoint();
    FDragging = true;
    FDragMoved = false;
    // Where the bar was grabbed is subtracted during the drag, so the bar does not jump to the
    // mouse. Grabbed 3 pixels in, with the mouse at 250 in the splitter, the bar goes to 247.
    FMouseOffset = Pick(Event->position().toPoint());
}

// FDragMoved makes the end of a click final. After a press on the button at 100, a move to 105
// leaves the bar alone and 106 moves it; back at 103 the bar still follows the mouse.
bool TCustomDrawnSplitterHandle::StillAClick(QPoint Global) const
{
    return FPressedOnButton && !FDragMoved && std::abs(Pick(Global) - Pick(FPressedAt)) <= ClickTolerance;
}

void TCustomDrawnSplitterHandle::mouseMoveEvent(QMouseEvent* Event)
{
    if (!IsMainBar()) {
        QSplitterHandle::mouseMoveEvent(Event);
        return;
    }
    TCustomDrawnSplitter* owner = Owner();
    if (FDragging && (Event->buttons() & Qt::LeftButton)) {
        // A press on the button leaves the bar where it is until the mouse has gone further than a
        // click may slip.
        const QPoint global = Event->globalPosition().toPoint();
        if (!StillAClick(global)) {
            FDragMoved = true;
            MoveTo(Pick(parentWidget()->mapFromGlobal(global)) - FMouseOffset);
        }
    }

    QString hint;
    if (OverButton(Event->position().toPoint())) {
        // A pressed button stays pressed while the mouse is over it. Leaving it sets state 0, and
        // coming back gives 1 rather than 2, so the release then no longer toggles.
        if (FButtonState != 2)
            SetButtonState(1);
        hint = owner->Minimized() ? ClickToRestore : ClickToMinimize;
        if (owner->OnGetButtonHint)
            owner->OnGetButtonHint(owner, hint);
    } else {
        SetButtonState(0);
        hint = DragToResize;
        if (owner->OnGetSplitterHint)
            owner->OnGetSplitterHint(owner, hint);
    }
    owner->SetHint(hint);
}

void TCustomDrawnSplitterHandle::mouseReleaseEvent(QMouseEvent* Event)
{
    if (!IsMainBar()) {
        QSplitterHandle::mouseReleaseEvent(Event);
        return;
    }
    // A release is handled only after a left press on this bar, as FDragging records.
    if (Event->button() != Qt::LeftButton || !FDragging)
        return;
    const QPoint released = Event->globalPosition().toPoint();
    if (!StillAClick(released))
        MoveTo(Pick(parentWidget()->mapFromGlobal(released)) - FMouseOffset);
    FDragging = false;
    TCustomDrawnSplitter* owner = Owner();
    // StopSizing runs before the toggle, so that ToggleMinimized starts from the size and state
    // the drag left behind.
    owner->StopSizing();
    if (FButtonState == 2) {
        // Just the distance between press and release counts here, together with a button that
        // stayed pressed. When Align is alNone there is no region to minimize, and the button
        // returns to its hover or resting look.
        if (std::abs(Pick(released) - Pick(FPressedAt)) <= ClickTolerance && owner->Align() != TAlign::alNone)
            owner->ToggleMinimized();
        else
            SetButtonState(OverButton(Event->position().toPoint()) ? 1 : 0);
    }
}

void TCustomDrawnSplitterHandle::leaveEvent(QEvent* Event)
{
    QSplitterHandle::leaveEvent(Event);
    if (!IsMainBar())
        return;
    // This sets the resting cursor, so the arrow cursor has to be set after it.
    SetButtonState(0);
    if (Owner()->ShowButton())
        setCursor(Qt::ArrowCursor);
}

void TCustomDrawnSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const TCustomDrawnSplitter* owner = Owner();
    const TDotSize dots{owner->DotLength(), owner->DotWidth()};
    // Without the button, and on further bars, the dots use the whole bar.
    if (!owner->ShowButton() || !IsMainBar()) {
        DrawControlGripDots(*this, painter, IsVertical(), dots, owner->DotSpacing());
        return;
    }
    const QRect button = ButtonRect();
    const int margin = owner->DotMargin();
    if (IsVertical()) {
        // The dots fill the stretches before and after the button, DotMargin away from it and from
        // the bar's ends. With a bar 400 high, a button from 150 to 250 and a margin of 10, they
        // run from 10 to 140 and from 260 to 390.
        DrawGripDots(MakeRect(button.x(), margin, Right(button), button.y() - margin), painter, true, dots,
                     owner->DotSpacing(), false);
        DrawGripDots(MakeRect(button.x(), Bottom(button) + margin, Right(button), height() - margin), painter,
                     true, dots, owner->DotSpacing(), false);
    } else {
        DrawGripDots(MakeRect(margin, button.y(), button.x() - margin, Bottom(button)), painter, false, dots,
                     owner->DotSpacing(), false);
        DrawGripDots(MakeRect(Right(button) + margin, button.y(), width() - margin, Bottom(button)), painter,
                     false, dots, owner->DotSpacing(), false);
    }
    PaintButton(painter);
}

void TCustomDrawnSplitterHandle::PaintButton(QPainter& Painter)
{
    const TCustomDrawnSplitter* owner = Owner();
    const QRect button = ButtonRect();
    const int L = button.x();
    const int T = button.y();
    const int R = Right(button);
    const int B = Bottom(button);
    // Below 3 pixels there is no room for two frame lines and an inside.
    if (R - L < 3 || B - T < 3)
        return;
    QColor frame(128, 128, 128);
    QColor face = ToQColor(owner->ButtonColor());
    QColor highlight(Qt::white);
    if (FButtonState == 1)
        face = ToQColor(owner->ButtonColorHigh());
    else if (FButtonState == 2) {
        // A dark frame with a grey highlight makes the button look pushed in; the shift of its
        // contents below adds to this.
        frame = QColor(Qt::black);
        highlight = QColor(128, 128, 128);
    }
    // A rectangle with slightly rounded (cut) corners, then the highlight one pixel inside.
    Painter.fillRect(MakeRect(L + 1, T + 1, R - 1, B - 1), face);
    Painter.fillRect(MakeRect(L + 1, T, R - 1, T + 1), frame);
    Painter.fillRect(MakeRect(L + 1, B - 1, R - 1, B), frame);
    Painter.fillRect(MakeRect(L, T + 1, L + 1, B - 1), frame);
    Painter.fillRect(MakeRect(R - 1, T + 1, R, B - 1), frame);
    Painter.fillRect(MakeRect(L + 1, T + 1, L + 2, B - 1), highlight);
    Painter.fillRect(MakeRect(L + 1, T + 1, R - 1, T + 2), highlight);

    Painter.save();
    if (FButtonState == 2)
        Painter.translate(1, 1);
    const int margin = owner->ButtonDotMargin();
    const int half = owner->ButtonLength() / 2;
    const TDotSize dots{2, 2};
    if (IsVertical()) {
        // One group of dots lies in each half of the button, and the arrow sits between them. With
        // a length of 100 and a margin of 6 the groups cover 6 to 44 and 56 to 94, which leaves 12
        // pixels around the centre at 50.
        const QRect first = MakeRect(L, T + margin, R, T + half - margin);
        DrawGripDots(first, Painter, true, dots, 2, true);
        DrawGripDots(first.translated(0, half), Painter, true, dots, 2, true);
    } else {
        const QRect first = MakeRect(L + margin, T, L + half - margin, B);
        DrawGripDots(first, Painter, false, dots, 2, true);
        DrawGripDots(first.translated(half, 0), Painter, false, dots, 2, true);
    }
    PaintArrow(Painter, button);
    Painter.restore();
}

void TCustomDrawnSplitterHandle::PaintArrow(QPainter& Painter, const QRect& Button)
{
    const TCustomDrawnSplitter* owner = Owner();
    const int n = ArrowRows(owner->ButtonDotMargin());

    // Toward the control; the other way while it is minimized. Without a control: toward the first region.
    bool towardStart = true;
    // For alNone the default also points toward the start.
    switch (owner->Align()) {
    case TAlign::alBottom:
    case TAlign::alRight:
        towardStart = false;
        break;
    default:
        break;
    }
    if (owner->Minimized())
        towardStart = !towardStart;

    const QColor color = ToQColor(owner->ArrowColor());
    const int half = owner->ButtonLength() / 2;
    if (IsVertical()) {
        // Columns side by side, each centred on the button's axis.
        const int cy = Button.y() + half;
        const int cx = Button.x() + (Button.width() - 1) / 2;
        const int left = cx - n / 2;
        for (int k = 0; k < n; ++k) {
            // The tip has length 1 and the lengths grow by 2, so each stays odd and centred. Three
            // columns have lengths 1, 3, 5 when pointing toward the start and 5, 3, 1 otherwise.
            const int length = towardStart ? 2 * k + 1 : 2 * (n - 1 - k) + 1;
            Painter.fillRect(QRect(left + k, cy - length / 2, 1, length), color);
        }
    } else {
        const int cx = Button.x() + half;
        const int cy = Button.y() + (Button.height() - 1) / 2;
        const int top = cy - n / 2;
        for (int k = 0; k < n; ++k) {
            const int length = towardStart ? 2 * k + 1 : 2 * (n - 1 - k) + 1;
            Painter.fillRect(QRect(cx - length / 2, top + k, length, 1), color);
        }
    }
}

// --- the splitter ---------------------------------------------------------------------------------

TCustomDrawnSplitter::TCustomDrawnSplitter(QWidget* Parent) : TCustomDrawnSplitter(Qt::Horizontal, Parent) {}

TCustomDrawnSplitter::TCustomDrawnSplitter(Qt::Orientation Orientation, QWidget* Parent)
    : QSplitter(Orientation, Parent)
{
    // The regions never snap shut: they keep at least MinSize.
    setChildrenCollapsible(false);
}

// QSplitter calls this when it needs a bar for an inserted region, which is how the custom bars
// get into the splitter.
QSplitterHandle* TCustomDrawnSplitter::createHandle()
{
    return new TCustomDrawnSplitterHandle(orientation(), this);
}

// Null while there are fewer than two regions, so callers must test the result.
TCustomDrawnSplitterHandle* TCustomDrawnSplitter::SplitterHandle() const
{
    if (count() < 2)
        return nullptr;
    return qobject_cast<TCustomDrawnSplitterHandle*>(handle(1));
}

void TCustomDrawnSplitter::SetControl(QWidget* Value)
{
    // Call this after both regions have been added. A control that is not yet in the splitter has
    // index -1 and sets no stretch factors, and a sole region leaves the other's factor unset.
    FControl = Value;
    if (!FControl)
        return;
    FRememberedSize = ControlSize();
    // A resize of the window goes to the other region.
    const int index = indexOf(FControl);
    if (index == 0 || index == 1) {
        setStretchFactor(index, 0);
        if (count() > 1)
            setStretchFactor(1 - index, 1);
    }
}

void TCustomDrawnSplitter::SetControlVisible(bool Visible)
{
    // The splitter hides the bar of a hidden region and keeps the region's size for its return.
    if (FControl)
        FControl->setVisible(Visible);
}

// The side is worked out from the control's index and the orientation on each call, so it follows
// a reordering of the regions. A control beyond the second region gives alNone.
TAlign TCustomDrawnSplitter::Align() const
{
    if (!FControl || count() < 2)
        return TAlign::alNone;
    const int index = indexOf(FControl);
    const bool heights = orientation() == Qt::Vertical;
    if (index == 0)
        return heights ? TAlign::alTop : TAlign::alLeft;
    if (index == 1)
        return heights ? TAlign::alBottom : TAlign::alRight;
    return TAlign::alNone;
}

int TCustomDrawnSplitter::ControlSize() const
{
    // Without a control the size reads as the minimum, so callers that depend on a real control
    // test FControl first.
    if (!FControl)
        return FMinSize;
    return orientation() == Qt::Vertical ? FControl->height() : FControl->width();
}

void TCustomDrawnSplitter::ApplyMinSize()
{
    // MinSize, not the regions' own size hints, is how small a region may get.
    const bool heights = orientation() == Qt::Vertical;
    for (int i = 0; i < std::min(count(), 2); ++i) {
        QWidget* region = widget(i);
        if (heights)
            region->setMinimumHeight(FMinSize);
        else
            region->setMinimumWidth(FMinSize);
    }
}

// The bar may go from MinSize after the first region's start to MinSize plus its own width before
// the second one's end. With regions spanning 0 to 400, a bar of 8 and a MinSize of 30 the range
// is 30 to 362.
int TCustomDrawnSplitter::ClampPosition(int Position) const
{
    if (count() < 2)
        return Position;
    const bool heights = orientation() == Qt::Vertical;
    const QRect first = widget(0)->geometry();
    const QRect second = widget(1)->geometry();
    const int start = heights ? first.y() : first.x();
    const int end = heights ? second.y() + second.height() : second.x() + second.width();
    const int lowest = start + FMinSize;
    const int highest = end - handleWidth() - FMinSize;
    // When the two minimum sizes do not fit, the range is empty and std::clamp would be undefined,
    // so the position passes through as it is.
    if (highest < lowest)
        return Position;
    return std::clamp(Position, lowest, highest);
}

void TCustomDrawnSplitter::SetControlSize(int Size)
{
    TCustomDrawnSplitterHandle* bar = SplitterHandle();
    if (!FControl || !bar)
        return;
    const QRect control = FControl->geometry();
    int position = 0;
    switch (Align()) {
    case TAlign::alTop:
        position = control.y() + Size;
        break;
    case TAlign::alBottom:
        // For the second region the far edge stays fixed and the bar lies before the control. A
        // control ending at 400 with a bar of 8 and a Size of 100 puts the bar at 292, and the
        // region then runs from 300 to 400.
        position = control.y() + control.height() - handleWidth() - Size;
        break;
    case TAlign::alLeft:
        position = control.x() + Size;
        break;
    case TAlign::alRight:
        position = control.x() + control.width() - handleWidth() - Size;
        break;
    case TAlign::alNone:
        return;
    }
    bar->MoveTo(position);
    // A size set from code updates the remembered size and the minimized state just as a drag
    // does. The actual size may differ from Size, because MoveTo clamps the position.
    StopSizing();
    bar->repaint();
}

void TCustomDrawnSplitter::StopSizing()
{
    if (!FControl) {
        RepaintBar();
        return;
    }
    const int size = ControlSize();
    // The minimum is not remembered here, so a control dragged down to it can still be restored to
    // its earlier size.
    if (size != FMinSize)
        FRememberedSize = size;
    // Being minimized means having exactly MinSize. The signals are sent when that changes, so
    // ending a drag from 200 at 150 emits nothing, while ending it at MinSize emits OnMinimize
    // once.
    if (FMinimized && size != FMinSize) {
        FMinimized = false;
        emit OnRestore();
    } else if (!FMinimized && size == FMinSize) {
        FMinimized = true;
        emit OnMinimize();
    }
    RepaintBar();
}

void TCustomDrawnSplitter::ToggleMinimized()
{
    TCustomDrawnSplitterHandle* bar = SplitterHandle();
    if (!FControl || !bar)
        return;
    bar->SetButtonState(1);
    // The size is tested as well as the flag, because the control may be at MinSize before
    // StopSizing has recorded it.
    if (FMinimized || ControlSize() == FMinSize)
        SetControlSize(FRememberedSize);
    else {
        FRememberedSize = ControlSize();
        SetControlSize(FMinSize);
    }
    // OnMinimize or OnRestore, if the state changed, has already been emitted by StopSizing when
    // this signal goes out.
    emit OnClickButton();
    bar->SetButtonState(0);
}

void TCustomDrawnSplitter::SetHint(const QString& Value)
{
    // The bar calls this on every mouse move, and the test keeps it from sending the same status
    // tip again and again.
    if (Value == FHint)
        return;
    FHint = Value;
    SetControlHint(SplitterHandle(), Value);
}

void TCustomDrawnSplitter::RepaintBar()
{
    if (TCustomDrawnSplitterHandle* bar = SplitterHandle())
        bar->update();
}

void TCustomDrawnSplitter::SetShowButton(bool Value)
{
    FShowButton = Value;
    // The bar is widened when the button needs it but not narrowed when the button is turned off.
    if (FShowButton && handleWidth() < ButtonThickness())
        setHandleWidth(ButtonThickness());
    RepaintBar();
}

// With a button dot margin of 6 the arrow has 3 rows and the bar needs 8 pixels.
int TCustomDrawnSplitter::ButtonThickness() const
{
    // The button leaves a pixel of the bar at each side and its frame a pixel more; between them the
    // arrow's rows, and one row more for the arrow's shift while the button is pressed.
    return ArrowRows(FButtonDotMargin) + 5;
}

void TCustomDrawnSplitter::SetButtonLength(int Value)
{
    // The length runs along the bar and does not affect its thickness, so a repaint is enough.
    FButtonLength = Value;
    RepaintBar();
}

void TCustomDrawnSplitter::SetButtonColor(TColor Value)
{
    FButtonColor = Value;
    RepaintBar();
}

void TCustomDrawnSplitter::SetButtonColorHigh(TColor Value)
{
    FButtonColorHigh = Value;
    RepaintBar();
}

void TCustomDrawnSplitter::SetArrowColor(TColor Value)
{
    FArrowColor = Value;
    RepaintBar();
}

void TCustomDrawnSplitter::SetButtonDotMargin(int Value)
{
    FButtonDotMargin = Value;
    // The margin decides the number of arrow rows, so a larger one can need a thicker bar: 10
    // gives 5 rows and 10 pixels.
    if (FShowButton && handleWidth() < ButtonThickness())
        setHandleWidth(ButtonThickness());
    RepaintBar();
}

void TCustomDrawnSplitter::SetDotLength(int Value)
{
    // The dot settings are read afresh in paintEvent, so this and the setters below just store the
    // value and ask for a repaint.
    FDotLength = Value;
    RepaintBar();
}

void TCustomDrawnSplitter::SetDotWidth(int Value)
{
    FDotWidth = Value;
    RepaintBar();
}

void TCustomDrawnSplitter::SetDotSpacing(int Value)
{
    FDotSpacing = Value;
    RepaintBar();
}

void TCustomDrawnSplitter::SetDotMargin(int Value)
{
    FDotMargin = Value;
    RepaintBar();
}
