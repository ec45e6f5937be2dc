#pragma once

// A panel with a size grip in its bottom-right corner: dragging there resizes the panel's window, as
// the window's own corner would, while the window is not maximized. A panel inside a widget that is
// not a window (a drop-down on a form) can size that widget instead.

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QSize>

// Answers of the hit test: an ordinary point of the panel, or the window's bottom-right sizing corner.
constexpr int HTCLIENT = 1;
constexpr int HTBOTTOMRIGHT = 17;

class TSizeGripPanel final : public QFrame
{
    Q_OBJECT

public:
    explicit TSizeGripPanel(QWidget* Parent = nullptr);

    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    // The widget the grip sizes: the panel's window unless another widget was set (nullptr restores it).
    QWidget* SizedWidget() const;
    void SetSizedWidget(QWidget* Value);
    // The width of the panel's bevel.
    int BevelWidth() const { return lineWidth(); }

    // HTBOTTOMRIGHT over the grip (client coordinates), else HTCLIENT.
    int HitTest(QPoint Point) const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool GripShown() const;

    QPointer<QWidget> FSizedWidget;
    bool FSizeGrip = false;
    bool FResizing = false;
    QPoint FPressedAt;
    QSize FStartSize;
};
