#pragma once

// A panel with a size grip in its bottom-right corner: dragging there resizes the window, as the
// window's own corner would, while the window is not maximized.

#include <QFrame>
#include <QPoint>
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

    bool FSizeGrip = false;
    bool FResizing = false;
    QPoint FPressedAt;
    QSize FStartSize;
};
