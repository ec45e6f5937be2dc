#pragma once

// A rounded group box whose caption sits in a tab on its top-left corner (or, without the tab, in a
// gap of its top edge).

#include "Gui.h"

#include <QGroupBox>

class TBGroupBox final : public QGroupBox
{
    Q_OBJECT

public:
    explicit TBGroupBox(QWidget* Parent = nullptr);
    explicit TBGroupBox(const QString& Caption, QWidget* Parent = nullptr);

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    int CurveRadius() const { return FCurveRadius; }
    // Allowed 0..16; any other value throws Exception and keeps the old one.
    void SetCurveRadius(int Value);
    bool DrawTab() const { return FDrawTab; }
    void SetDrawTab(bool Value);
    const TFont& TabFont() const { return FTabFont; }
    void SetTabFont(const TFont& Value);

    // Geometry of the last paint's layout: the tab (or the caption's place) and the box's top edge.
    QRect TabRect() const;
    int FrameTop() const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    int TabHeight() const;

    TColor FBorderColor = clBlack;
    int FCurveRadius = 16;
    bool FDrawTab = true;
    TFont FTabFont;
};
