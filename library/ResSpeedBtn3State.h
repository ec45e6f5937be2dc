#pragma once

// TResSpeedBtn3State: a small image button drawn from three bitmaps of the program's resources, one
// for each look: BitmapNormal, BitmapHighlighted while the mouse is over it, BitmapDown while it is
// pressed. Disabled, the current look is drawn greyed. 16 x 16 pixels after construction; in a layout
// exactly as large as its largest picture. A double click is one click: its second press shows the
// pressed look and clicks no more.

#include "ResBtBtn.h"

#include <QString>
#include <QWidget>

class TResSpeedBtn3State : public QWidget
{
    Q_OBJECT

public:
    explicit TResSpeedBtn3State(QWidget* Parent = nullptr);

    // Names of bitmap resources; stored without repainting.
    QString BitmapNormal() const { return FBitmapNormal; }
    void SetBitmapNormal(const QString& Value);
    QString BitmapHighlighted() const { return FBitmapHighlighted; }
    void SetBitmapHighlighted(const QString& Value);
    QString BitmapDown() const { return FBitmapDown; }
    void SetBitmapDown(const QString& Value);

    bool Hot() const { return FLook.Hot(); }
    bool Down() const { return FLook.Down(); }
    // The name of the bitmap of the current look.
    QString CurrentBitmap() const;

    // The size of the largest of the three pictures (16 x 16 while none loads): a layout gives the
    // button room for every look, and no more.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    QString FBitmapNormal;
    QString FBitmapHighlighted;
    QString FBitmapDown;
    // Disabled, the button follows the mouse without turning hot.
    TButtonMouseLook FLook{TButtonMouseLook::TDisabledRule::FollowNotHot, true};
    bool FClickPending = false;
};
