/*
 * Checks how TBPageControl paints its tabs, page frame and shadow, and how it tracks the tab under
 * the mouse. Most tests build a PageWorld, which shows the control and settles its events, then
 * compare pixels of a grabbed image at places taken from TabRect and PageTop. Those are in the
 * control's coordinates, whereas mouse events go straight to the inner tab bar in the bar's own
 * coordinates. The last test covers a control that has no pages and is never shown.
 */
#include "BPageControl.h"

#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Counts the paint events of one widget.
class PaintCounter final : public QObject
{
public:
    int Count = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Count;
        // The base class returns false, so the counted event still reaches the widget and is
        // painted.
        return QObject::eventFilter(Watched, Event);
    }
};

// Compares each channel separately, for samples taken a little way into a gradient: with tolerance
// 2, RGB(253, 255, 255) still counts as white.
bool Near(TColor A, TColor B, int Tolerance)
{
    return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance &&
           std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
           std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}

// Three pages in a 360 x 200 control on the screen.
struct PageWorld
{
    PageWorld()
    {
        for (const char* name : {"General", "Files", "Mail"})
            Pages.addTab(new QWidget, QString::fromLatin1(name));
        Pages.resize(360, 200);
        Pages.show();
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Pages));
        // Handles events still pending from showing the window, so that late paints do not disturb
        // the counts of a test.
        QCoreApplication::processEvents();
        Bar = Pages.findChild<QTabBar*>();
    }
    void MoveTo(QPoint Point)
    {
        // A move with no button held is a hover. sendEvent delivers it before returning, so a
        // caller can check the result at once.
        QMouseEvent event(QEvent::MouseMove, QPointF(Point), QPointF(Bar->mapToGlobal(Point)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Bar, &event);
    }

    TBPageControl Pages;
    QTabBar* Bar = nullptr;
};
} // namespace

TEST(BPageControl, ActiveTabIsOpenToThePageAndInactiveTabsSitLower)
{
    PageWorld world;
    const QImage image = Grabbed(world.Pages);
    const QRect active = world.Pages.TabRect(0);
    const QRect inactive = world.Pages.TabRect(1);
    ASSERT_FALSE(active.isEmpty());
    const TColor grey = RGB(128, 128, 128);
    const TColor background = ColorToRGB(clBtnFace);
    // The background checks below rely on the palette's window colour being this one, so the test
    // stops if it is not.
    ASSERT_EQ(FromQColor(world.Pages.palette().color(QPalette::Window)), ColorToRGB(clBtnFace));

    // The active tab: chamfered top corners, a gradient from white down to the page's colour, no bottom line.
    EXPECT_EQ(PixelAt(image, active.left(), active.top()), background);
    // The chamfer runs diagonally: the corner pixel stays background while (1, 1) and (2, 0) carry
    // the outline.
    EXPECT_EQ(PixelAt(image, active.left() + 1, active.top() + 1), grey);
    EXPECT_EQ(PixelAt(image, active.left() + 2, active.top()), grey);
    EXPECT_EQ(PixelAt(image, active.left(), active.bottom()), grey);
    EXPECT_TRUE(Near(PixelAt(image, active.left() + 3, active.top() + 1), clWhite, 2));
    // The bottom row has the page's colour instead of a grey line, which is what joins the active
    // tab to its page.
    EXPECT_EQ(PixelAt(image, active.left() + 3, active.bottom()), RGB(244, 240, 236));

    // An inactive tab: two pixels lower, its own gradient, closed at the bottom.
    EXPECT_EQ(PixelAt(image, inactive.left() + 3, inactive.top() + 1), background);
    EXPECT_EQ(PixelAt(image, inactive.left() + 3, inactive.top() + 2), grey);
    EXPECT_TRUE(Near(PixelAt(image, inactive.left() + 3, inactive.top() + 3), RGB(244, 240, 236), 3));
    EXPECT_EQ(PixelAt(image, inactive.left() + 3, inactive.bottom()), grey);
    EXPECT_TRUE(Near(PixelAt(image, inactive.left() + 3, inactive.bottom() - 1), RGB(212, 208, 204), 3));
}

TEST(BPageControl, PageFrameAndShadow)
{
    PageWorld world;
    const QImage image = Grabbed(world.Pages);
    const int top = world.Pages.PageTop();
    // The page's geometry is relative to the container inside the control, so the container's
    // position is added to get the control's coordinates.
    const QRect page = world.Pages.currentWidget()->geometry().translated(
        world.Pages.currentWidget()->parentWidget()->pos());
    EXPECT_EQ(top, page.top() - 5);
    EXPECT_EQ(page.left(), 4);
    const TColor silver = RGB(192, 192, 192);
    const TColor inner = RGB(244, 240, 236);
    const int y = top + 50;
    EXPECT_EQ(PixelAt(image, 0, y), RGB(128, 128, 128));
    EXPECT_EQ(PixelAt(image, 1, y), inner);
    EXPECT_EQ(PixelAt(image, 2, y), inner);
    // The control is 360 wide: the shadow takes the last column, 359, and the frame's line the one
    // before it. The bottom edge does the same with rows 199 and 198.
    EXPECT_EQ(PixelAt(image, 358, y), RGB(128, 128, 128));
    EXPECT_EQ(PixelAt(image, 359, y), silver);
    EXPECT_EQ(PixelAt(image, 100, 199), silver);
    EXPECT_EQ(PixelAt(image, 100, 198), RGB(128, 128, 128));
    EXPECT_EQ(PixelAt(image, 300, top), RGB(128, 128, 128)) << "the frame's top right of the tabs";
}

TEST(BPageControl, HotTabRepaintsOnlyWhenItChanges)
{
    PageWorld world;
    PaintCounter paints;
    // Installed once the window has settled, so the count starts at 0 with the first hover.
    world.Bar->installEventFilter(&paints);
    const QRect first = world.Bar->tabRect(1);
    const QRect second = world.Bar->tabRect(2);

    world.MoveTo(first.center());
    EXPECT_EQ(world.Pages.HotTab(), 1);
    // No events are processed in between, so the paint must have happened inside the move itself
    // rather than been queued.
    EXPECT_EQ(paints.Count, 1) << "painted at once";
    world.MoveTo(first.center() + QPoint(3, 1));
    EXPECT_EQ(paints.Count, 1) << "same tab: nothing repainted";

    world.MoveTo(second.center());
    EXPECT_EQ(world.Pages.HotTab(), 2);
    EXPECT_EQ(paints.Count, 2);

    // The hot inactive tab takes the active tab's colours.
    const QImage hot = Grabbed(world.Pages);
    const QRect tab = world.Pages.TabRect(2);
    EXPECT_TRUE(Near(PixelAt(hot, tab.left() + 3, tab.top() + 3), clWhite, 4));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(world.Bar, &leave);
    EXPECT_EQ(world.Pages.HotTab(), -1);
    // The lookup goes by position alone and still finds tab 2 although no tab is hot any more.
    EXPECT_EQ(world.Pages.TabAtPoint(world.Pages.TabRect(2).center()), 2);
    EXPECT_EQ(world.Pages.TabAtPoint(QPoint(350, 100)), -1);
}

TEST(BPageControl, WithoutPagesItIsAnOrdinaryTabWidget)
{
    TBPageControl pages;
    pages.resize(200, 100);
    EXPECT_FALSE(Grabbed(pages).isNull());
    EXPECT_EQ(pages.HotTab(), -1);
    EXPECT_EQ(pages.TabAtPoint(QPoint(5, 5)), -1);
    EXPECT_TRUE(pages.TabRect(0).isNull());
}
