#pragma once

// A framed caption bar: a label whose background fades from Color at the top to a lighter (or darker)
// shade at the bottom, with a frame and a caption centred in its height.

#include "Gui.h"

#include <QLabel>

class TFrameLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit TFrameLabel(QWidget* Parent = nullptr);
    explicit TFrameLabel(const QString& Caption, QWidget* Parent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor Value);
    int FrameWidth() const { return FFrameWidth; }
    void SetFrameWidth(int Value);
    // Space left and right of the caption: twice this on each side.
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    // Positive: the bottom is Color lightened by this amount; negative: darkened (taken modulo 256).
    int FadeSpeed() const { return FFadeSpeed; }
    void SetFadeSpeed(int Value);

    // The colour at the bottom of the fade.
    TColor FadedColor() const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TColor FColor = RGB(166, 202, 240);
    TColor FFrameColor = clBlack;
    int FFrameWidth = 1;
    int FMargin = 5;
    int FFadeSpeed = 64;
};
