/*
 * Draws a tab widget with gradient tabs and a flat page frame, and leaves layout and tab switching
 * to Qt. The control paints the background and the frame, its tab bar calls back into PaintTabs
 * for the tabs, and a proxy style moves the pages inward to make room for the frame. The hot tab
 * is kept in the control, set from the bar's mouse events and read when the tabs are painted.
 * Without a current page the painting goes to the Qt base classes.
 */
#include "BPageControl.h"

#include "ProgramStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTabBar>

namespace {
// One past the last column, where QRect::right() gives the last column itself: x 10 and width 5
// give 15, not 14.
int Right(const QRect& Rect)
{
    return Rect.x() + Rect.width();
}

int Bottom(const QRect& Rect)
{
    return Rect.y() + Rect.height();
}

// Places the pages four pixels inside the control, below the tab row, so the page frame has room.
class TBPageControlStyle final : public QProxyStyle
{
public:
    // QWidget::setStyle does not take ownership, so the style is made a child of Owner and is
    // deleted with it.
    explicit TBPageControlStyle(QObject* Owner) : QProxyStyle(NewControlBaseStyle()) { setParent(Owner); }

    QRect subElementRect(SubElement Element, const QStyleOption* Option, const QWidget* Widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(Option);
        if (frame && frame->shape == QTabBar::RoundedNorth &&
            (Element == SE_TabWidgetTabContents || Element == SE_TabWidgetTabPane)) {
            const QRect bar = QProxyStyle::subElementRect(SE_TabWidgetTabBar, Option, Widget);
            const QRect all = Option->rect;
            const int top = Bottom(bar) + 4;
            const QRect contents = MakeRect(all.x() + 4, top, Right(all) - 4, Bottom(all) - 4);
            // The pane is the contents grown back to the control's edges, and by five pixels at
            // the top. In a 200 x 100 control whose bar ends at 24, the contents span 4 to 196
            // across and 28 to 96 down, the pane 0 to 200 and 23 to 100.
            return Element == SE_TabWidgetTabContents ? contents : contents.adjusted(-4, -5, 4, 4);
        }
        return QProxyStyle::subElementRect(Element, Option, Widget);
    }
};
} // namespace

// The tab row: paints the gradient tabs and tracks the tab under the mouse.
class TBPageControlTabBar final : public QTabBar
{
public:
    explicit TBPageControlTabBar(TBPageControl* Owner) : QTabBar(Owner), FOwner(Owner)
    {
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        if (!FOwner->PageActive()) {
            QTabBar::paintEvent(Event);
            return;
        }
        QPainter painter(this);
        FOwner->PaintTabs(painter);
    }

    void mouseMoveEvent(QMouseEvent* Event) override
    {
        QTabBar::mouseMoveEvent(Event);
        // Beside the tabs tabAt gives -1, which SetHotTab takes as no hot tab.
        if (FOwner->PageActive())
            FOwner->SetHotTab(tabAt(Event->position().toPoint()));
    }

    void leaveEvent(QEvent* Event) override
    {
        QTabBar::leaveEvent(Event);
        if (!FOwner->PageActive())
            return;
        // update() only schedules the painting, so the tab is drawn after FHotTab has become -1
        // and loses its hot look.
        if (FOwner->FHotTab >= 0)
            update(tabRect(FOwner->FHotTab));
        FOwner->FHotTab = -1;
    }

    void mousePressEvent(QMouseEvent* Event) override
    {
        QTabBar::mousePressEvent(Event);
        // The base class has had the press first, so a tab switch it makes is already in
        // currentIndex() when the strip down to the page frame is repainted.
        if (FOwner->PageActive() && Event->button() == Qt::LeftButton)
            FOwner->repaint(MakeRect(0, 0, FOwner->width(), FOwner->PageTop()));
    }

private:
    TBPageControl* FOwner;
};

TBPageControl::TBPageControl(QWidget* Parent) : QTabWidget(Parent)
{
    // Qt needs the tab bar set before the first page is added; setting it later is undefined.
    FTabBar = new TBPageControlTabBar(this);
    setTabBar(FTabBar);
    setStyle(new TBPageControlStyle(this));
    // Both tab fonts start as the control's font at construction. A later setFont on the control
    // does not reach them.
    FFontActiveTab.Font = font();
    FFontInactiveTab.Font = font();
}

void TBPageControl::SetColorActiveTop(TColor Value)
{
    FColorActiveTop = Value;
    update();
}

void TBPageControl::SetColorActiveBottom(TColor Value)
{
    FColorActiveBottom = Value;
    update();
}

void TBPageControl::SetColorInactiveTop(TColor Value)
{
    FColorInactiveTop = Value;
    update();
}

void TBPageControl::SetColorInactiveBottom(TColor Value)
{
    FColorInactiveBottom = Value;
    update();
}

void TBPageControl::SetFontActiveTab(const TFont& Value)
{
    FFontActiveTab = Value;
    update();
}

void TBPageControl::SetFontInactiveTab(const TFont& Value)
{
    FFontInactiveTab = Value;
    update();
}

QRect TBPageControl::TabRect(int Index) const
{
    // A hidden or unknown tab gives an empty rectangle, which contains no point, so TabAtPoint
    // passes it over.
    if (Index < 0 || Index >= count() || !FTabBar->isTabVisible(Index))
        return QRect();
    return FTabBar->tabRect(Index).translated(FTabBar->pos());
}

int TBPageControl::TabAtPoint(QPoint Point) const
{
    for (int i = 0; i < count(); ++i)
        if (TabRect(i).contains(Point))
            return i;
    return -1;
}

int TBPageControl::PageTop() const
{
    const QWidget* page = currentWidget();
    // The page's parent is the tab widget's inner stack, placed by the style's contents rectangle.
    // A stack at y 28 gives 23, the top of the style's pane; with no page the bar's lower edge
    // serves.
    const QWidget* stack = page ? page->parentWidget() : nullptr;
    if (!stack)
        return Bottom(FTabBar->geometry());
    return stack->geometry().y() - 5;
}

void TBPageControl::SetHotTab(int Index)
{
    if (Index == FHotTab)
        return;
    QRegion changed;
    if (FHotTab >= 0)
        changed += FTabBar->tabRect(FHotTab);
    if (Index >= 0)
        changed += FTabBar->tabRect(Index);
    // Set before repaint(), which paints at once and reads FHotTab to choose the colours of the
    // old and the new tab.
    FHotTab = Index;
    FTabBar->repaint(changed);
}

void TBPageControl::paintEvent(QPaintEvent* Event)
{
    if (!PageActive()) {
        QTabWidget::paintEvent(Event);
        return;
    }
    // The background: the control's colour, a silver shadow on the bottom and right, and the page
    // frame, grey outside and the active tab's bottom colour inside.
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int pageTop = PageTop();
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QColor silver(192, 192, 192);
    painter.fillRect(MakeRect(0, h - 1, w, h), silver);
    painter.fillRect(MakeRect(w - 1, pageTop, w, h), silver);
    const QColor grey(128, 128, 128);
    const QColor inner = ToQColor(FColorActiveBottom);
    for (int i = 0; i < 3; ++i) {
        // Three nested frames, one pixel apart, that leave the last column and row to the shadow.
        // With w = 200 the outer frame covers columns 0 to 198 and the shadow column 199. drawRect
        // with a one-pixel pen reaches one pixel beyond the rectangle's size, hence the adjustment
        // below.
        const QRect frame = MakeRect(i, pageTop + i, w - 1 - i, h - 1 - i);
        painter.setPen(i == 0 ? grey : inner);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}

void TBPageControl::PaintTabs(QPainter& Painter)
{
    const QColor background = palette().color(QPalette::Window);
    const QColor grey(128, 128, 128);
    const int active = currentIndex();
    auto paintTab = [&](int Index) {
        const QRect tab = FTabBar->tabRect(Index);
        if (tab.isEmpty())
            return;
        const bool isActive = Index == active;
        const int L = tab.x();
        const int R = Right(tab);
        const int B = Bottom(tab);
        const int T = isActive ? tab.y() : tab.y() + 2;
        Painter.fillRect(tab, background);

        // A hot tab borrows the active colours but keeps the inactive font, its lower top edge and
        // its closing line.
        const bool activeLook = isActive || Index == FHotTab;
        const TColor top = activeLook ? FColorActiveTop : FColorInactiveTop;
        const TColor bottom = activeLook ? FColorActiveBottom : FColorInactiveBottom;
        // Inside the outline: the last row belongs to an open (active) tab, the closing line to the others.
        FillGradient(Painter, MakeRect(L + 1, T + 1, R - 1, isActive ? B - 1 : B - 2), top, bottom, false);
        // The outline has cut corners. For L = 0 and R = 50 the top line covers columns 2 to 47,
        // single pixels sit at 1 and 48, and the sides run at 0 and 49.
        if (R - L > 6) {
            Painter.setPen(grey);
            Painter.drawLine(L, B - 1, L, T + 2);
            Painter.drawLine(L + 1, T + 1, L + 1, T + 1);
            Painter.drawLine(L + 2, T, R - 3, T);
            Painter.drawLine(R - 2, T + 1, R - 2, T + 1);
            Painter.drawLine(R - 1, T + 2, R - 1, B - 1);
            if (!isActive)
                Painter.drawLine(L, B - 1, R - 1, B - 1);
        }
        const TFont& font = isActive ? FFontActiveTab : FFontInactiveTab;
        Painter.setFont(font.Font);
        Painter.setPen(ToQColor(font.Color));
        Painter.drawText(MakeRect(L, T, R, B), Qt::AlignCenter | Qt::TextSingleLine, FTabBar->tabText(Index));
    };
    // The active tab comes last, so it lies on top wherever tab rectangles overlap.
    for (int i = 0; i < count(); ++i)
        if (i != active)
            paintTab(i);
    if (active >= 0)
        paintTab(active);
}
