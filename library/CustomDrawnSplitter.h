#pragma once

// The splitter between two regions of a window: an ordinary splitter that paints rows of small 3D grip
// dots and can show a button in the middle of its bar. The button minimizes the region given as
// Control to MinSize, a second click restores the size it had before.
//
// The splitter holds two regions; the bar between them is handle(1). Control is one of the two: the
// first region makes the splitter an alTop (vertical orientation) or alLeft (horizontal orientation)
// splitter, the second an alBottom or alRight one. When the window is resized, Control keeps its
// size (MinSize while minimized) and the other region takes the difference.
//
// To hide Control, hide it through SetControlVisible: the bar goes with it, and both come back with
// the size and the state Control had. (Hiding the splitter itself hides both regions.)

#include "Gui.h"

#include <QCursor>
#include <QPoint>
#include <QPointer>
#include <QSplitter>
#include <QSplitterHandle>
#include <QString>

#include <functional>

// Lets a handler replace a hint text (Sender; var Hint).
using TGetHintEvent = std::function<void(QObject* Sender, QString& Hint)>;

enum class TAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
};

class TCustomDrawnSplitter;

// The bar: grip dots, the button and the drag.
class TCustomDrawnSplitterHandle final : public QSplitterHandle
{
    Q_OBJECT

public:
    TCustomDrawnSplitterHandle(Qt::Orientation Orientation, TCustomDrawnSplitter* Parent);

    // 0 normal, 1 hot, 2 pressed.
    int ButtonState() const { return FButtonState; }
    QRect ButtonRect() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    friend class TCustomDrawnSplitter;

    TCustomDrawnSplitter* Owner() const;
    // The bar between the two regions, the one with the button.
    bool IsMainBar() const;
    // A bar across a horizontal orientation stands upright and resizes widths.
    bool IsVertical() const { return orientation() == Qt::Horizontal; }
    int Pick(QPoint Point) const { return IsVertical() ? Point.x() : Point.y(); }
    bool OverButton(QPoint Point) const;
    // The press was on the button and the mouse has not gone further than a click may slip.
    bool StillAClick(QPoint Global) const;
    void SetButtonState(int Value);
    QCursor RestingCursor() const;
    // Moves the bar's top or left edge to Position (splitter coordinates), within the splitter's rules.
    void MoveTo(int Position);
    void PaintButton(QPainter& Painter);
    void PaintArrow(QPainter& Painter, const QRect& Button);

    int FButtonState = 0;
    bool FDragging = false;
    bool FDragMoved = false;
    bool FPressedOnButton = false;
    int FMouseOffset = 0;
    QPoint FPressedAt;
};

class TCustomDrawnSplitter final : public QSplitter
{
    Q_OBJECT

public:
    explicit TCustomDrawnSplitter(QWidget* Parent = nullptr);
    explicit TCustomDrawnSplitter(Qt::Orientation Orientation, QWidget* Parent = nullptr);

    QWidget* Control() const { return FControl; }
    // Value: one of the two regions (added before), or null.
    void SetControl(QWidget* Value);
    // Hides or shows Control together with its bar; nothing without a control.
    void SetControlVisible(bool Visible);

    bool ShowButton() const { return FShowButton; }
    // With the button shown the bar is made at least ButtonThickness thick, so the button's frame, dots
    // and arrow fit across it.
    void SetShowButton(bool Value);
    int ButtonThickness() const;
    int ButtonLength() const { return FButtonLength; }
    void SetButtonLength(int Value);
    TColor ButtonColor() const { return FButtonColor; }
    void SetButtonColor(TColor Value);
    TColor ButtonColorHigh() const { return FButtonColorHigh; }
    void SetButtonColorHigh(TColor Value);
    TColor ArrowColor() const { return FArrowColor; }
    void SetArrowColor(TColor Value);
    QCursor ButtonCursor() const { return FButtonCursor; }
    void SetButtonCursor(const QCursor& Value) { FButtonCursor = Value; }
    int ButtonDotMargin() const { return FButtonDotMargin; }
    void SetButtonDotMargin(int Value);
    int DotLength() const { return FDotLength; }
    void SetDotLength(int Value);
    int DotWidth() const { return FDotWidth; }
    void SetDotWidth(int Value);
    int DotSpacing() const { return FDotSpacing; }
    void SetDotSpacing(int Value);
    int DotMargin() const { return FDotMargin; }
    void SetDotMargin(int Value);
    // The smallest size of either region along the sizing axis (it becomes their minimum size there);
    // a minimized Control has this size.
    int MinSize() const { return FMinSize; }
    void SetMinSize(int Value) { FMinSize = Value; }

    bool Minimized() const { return FMinimized; }
    TAlign Align() const;
    // The hint of the last mouse move: what a click or a drag will do.
    QString Hint() const { return FHint; }
    // The bar between the two regions (null until there are two).
    TCustomDrawnSplitterHandle* SplitterHandle() const;

    // The same as a click on the button.
    void ToggleMinimized();

    TGetHintEvent OnGetButtonHint;
    TGetHintEvent OnGetSplitterHint;

signals:
    void OnClickButton();
    void OnMinimize();
    void OnRestore();

protected:
    QSplitterHandle* createHandle() override;

private:
    friend class TCustomDrawnSplitterHandle;

    int ControlSize() const;
    // Moves the bar so that Control gets Size, as a drag would, then ends the drag.
    void SetControlSize(int Size);
    // The two regions may shrink to MinSize along the sizing axis, whatever their contents ask for.
    void ApplyMinSize();
    // Keeps MinSize for the regions on both sides of the bar.
    int ClampPosition(int Position) const;
    // The end of a drag: remembers the size and reports minimizing and restoring.
    void StopSizing();
    void SetHint(const QString& Value);
    void RepaintBar();

    QPointer<QWidget> FControl;
    bool FShowButton = false;
    int FButtonLength = 100;
    TColor FButtonColor = clBtnFace;
    TColor FButtonColorHigh = RGB(207, 207, 255);
    TColor FArrowColor = clRed;
    QCursor FButtonCursor;
    int FButtonDotMargin = 7;
    int FDotLength = 3;
    int FDotWidth = 3;
    int FDotSpacing = 8;
    int FDotMargin = 7;
    int FMinSize = 30;
    bool FMinimized = false;
    int FRememberedSize = 0;
    QString FHint;
};
