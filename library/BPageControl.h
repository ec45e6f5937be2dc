#pragma once

// A page control with gradient tabs, a hot-tracked tab under the mouse and a flat page frame. While no
// page is active it looks and behaves like an ordinary tab widget.

#include "Gui.h"

#include <QTabWidget>

class TBPageControlTabBar;

class TBPageControl final : public QTabWidget
{
    Q_OBJECT

public:
    explicit TBPageControl(QWidget* Parent = nullptr);

    TColor ColorActiveTop() const { return FColorActiveTop; }
    void SetColorActiveTop(TColor Value);
    TColor ColorActiveBottom() const { return FColorActiveBottom; }
    void SetColorActiveBottom(TColor Value);
    TColor ColorInactiveTop() const { return FColorInactiveTop; }
    void SetColorInactiveTop(TColor Value);
    TColor ColorInactiveBottom() const { return FColorInactiveBottom; }
    void SetColorInactiveBottom(TColor Value);
    const TFont& FontActiveTab() const { return FFontActiveTab; }
    void SetFontActiveTab(const TFont& Value);
    const TFont& FontInactiveTab() const { return FFontInactiveTab; }
    void SetFontInactiveTab(const TFont& Value);

    // The tab under the mouse, -1 none.
    int HotTab() const { return FHotTab; }
    // The rectangle of a page's tab and the tab under a point, in this control's coordinates.
    QRect TabRect(int Index) const;
    int TabAtPoint(QPoint Point) const;
    // The top of the page frame: five pixels above the pages.
    int PageTop() const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    friend class TBPageControlTabBar;

    bool PageActive() const { return currentIndex() >= 0; }
    void SetHotTab(int Index);
    void PaintTabs(QPainter& Painter);

    TBPageControlTabBar* FTabBar = nullptr;
    TColor FColorActiveTop = clWhite;
    TColor FColorActiveBottom = RGB(244, 240, 236);
    TColor FColorInactiveTop = RGB(244, 240, 236);
    TColor FColorInactiveBottom = RGB(212, 208, 204);
    TFont FFontActiveTab;
    TFont FFontInactiveTab;
    int FHotTab = -1;
};
