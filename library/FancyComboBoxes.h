#pragma once

// Owner-drawn lists whose selected item is a gradient bar: a combo box (its drop-down list and its edit
// part) and a list box.

#include "Gui.h"

#include <QComboBox>
#include <QListWidget>

#include <functional>

class QPainter;

// Paints one item instead of the control (Control, Index, Canvas, Rect, State). The canvas comes with
// the brush and the pen (text colour) the control would use.
using TDrawItemEvent = std::function<void(QWidget* Control, int Index, QPainter& Canvas, const QRect& Rect,
                                          TOwnerDrawState State)>;

// What both fancy lists share: the colours of the selected item, the item height and the painter.
class TFancyItemLook
{
public:
    TColor StartColorHi() const { return FStartColorHi; }
    void SetStartColorHi(TColor Value);
    TColor EndColorHi() const { return FEndColorHi; }
    void SetEndColorHi(TColor Value);
    TColor FontColorHi() const { return FFontColorHi; }
    void SetFontColorHi(TColor Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);

    TDrawItemEvent OnDrawItem;

protected:
    TFancyItemLook() = default;
    ~TFancyItemLook() = default;

    // Repaints the control after a change of the look; Relayout when the item height changed.
    virtual void LookChanged(bool Relayout) = 0;
    // Paints item Index (-1: no item) with the text Text of Control.
    void PaintItem(QWidget* Control, const QString& Text, QPainter& Canvas, int Index, const QRect& Rect,
                   TOwnerDrawState State) const;

private:
    TColor FStartColorHi = RGB(248, 250, 250);
    TColor FEndColorHi = RGB(209, 222, 220);
    TColor FFontColorHi = clBlack;
    int FItemHeight = 16;
};

class TFancyComboBox final : public QComboBox, public TFancyItemLook
{
    Q_OBJECT

public:
    explicit TFancyComboBox(QWidget* Parent = nullptr);

    // Paints item Index (-1: no item) in Rect.
    void DrawItem(QPainter& Canvas, int Index, const QRect& Rect, TOwnerDrawState State);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void LookChanged(bool Relayout) override;

private:
    bool FListPainted = false;
};

class TFancyListBox final : public QListWidget, public TFancyItemLook
{
    Q_OBJECT

public:
    explicit TFancyListBox(QWidget* Parent = nullptr);

    void DrawItem(QPainter& Canvas, int Index, const QRect& Rect, TOwnerDrawState State);

protected:
    void LookChanged(bool Relayout) override;
};
