/*
 * Tests a panel that paints a sizing grip in its bottom right corner and resizes its window when
 * the grip is dragged. The tests look at the painted pixels, at the hit test and at the window's
 * size after a drag. With the grip switched off or the window maximized, both the picture and the
 * sizing answer must be gone.
 */
#include "SizeGripPanel.h"

#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// Button is the one that changed and Buttons are those held after the event, so a release passes
// the left button and then none.
void Mouse(QWidget& Target, QEvent::Type Type, QPoint Local, Qt::MouseButton Button, Qt::MouseButtons Buttons)
{
    QMouseEvent event(Type, QPointF(Local), QPointF(Target.mapToGlobal(Local)), Button, Buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&Target, &event);
}

// A window of 300 x 200 whose bottom is a panel 100 pixels wide and 40 high.
struct GripWorld
{
    // The panel's far corner meets the window's: 200 + 100 = 300 and 160 + 40 = 200. Form is the
    // parent and deletes the panel.
    GripWorld()
    {
        Panel = new TSizeGripPanel(&Form);
        Panel->setGeometry(200, 160, 100, 40);
        Form.resize(300, 200);
        Panel->SetSizeGrip(true);
    }
    QWidget Form;
    TSizeGripPanel* Panel = nullptr;
};
} // namespace

TEST(SizeGripPanel, GripSitsInTheCornerAndAnswersTheSizingHitTest)
{
    GripWorld world;
    const QImage grip = LoadBitmapResource(QStringLiteral("BMP_SIZE_HANDLE"));
    ASSERT_FALSE(grip.isNull());
    const QImage image = Grabbed(*world.Panel);
    // The 12-pixel picture stays one pixel off the edges, so it starts at (87, 27).
    const int x0 = 100 - 1 - 12;
    const int y0 = 40 - 1 - 12;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const TColor pixel = PixelAt(grip, x, y);
            if (pixel == clOlive)
                ASSERT_NE(PixelAt(image, x0 + x, y0 + y), clOlive) << "transparent key";
            else
                ASSERT_EQ(PixelAt(image, x0 + x, y0 + y), pixel) << x << "," << y;
        }

    EXPECT_EQ(world.Panel->HitTest(QPoint(95, 35)), HTBOTTOMRIGHT);
    // The sizing area begins one pixel inside the picture: x = 88 answers as the corner, x = 87 on
    // the next line as client area.
    EXPECT_EQ(world.Panel->HitTest(QPoint(x0 + 1, y0 + 1)), HTBOTTOMRIGHT);
    EXPECT_EQ(world.Panel->HitTest(QPoint(x0, 35)), HTCLIENT);
    EXPECT_EQ(world.Panel->HitTest(QPoint(50, 20)), HTCLIENT);
    world.Panel->SetSizeGrip(false);
    EXPECT_EQ(world.Panel->HitTest(QPoint(95, 35)), HTCLIENT);
    EXPECT_EQ(CountPixels(Grabbed(*world.Panel), QRect(x0, y0, 12, 12), RGB(128, 128, 128)), 0);
}

TEST(SizeGripPanel, MaximizedWindowHasNoGrip)
{
    GripWorld world;
    world.Form.showMaximized();
    ASSERT_TRUE(world.Form.isMaximized());
    world.Panel->setGeometry(0, 0, 100, 40);
    EXPECT_EQ(world.Panel->HitTest(QPoint(95, 35)), HTCLIENT);
    EXPECT_EQ(CountPixels(Grabbed(*world.Panel), QRect(100 - 13, 40 - 13, 12, 12), RGB(128, 128, 128)), 0);
}

TEST(SizeGripPanel, DraggingTheGripResizesTheWindow)
{
    GripWorld world;
    world.Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&world.Form));
    const QPoint corner(95, 35);
    const QPoint global = world.Panel->mapToGlobal(corner);
    Mouse(*world.Panel, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(corner + QPoint(30, 20)), QPointF(global + QPoint(30, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(world.Panel, &move);
    Mouse(*world.Panel, QEvent::MouseButtonRelease, corner + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
    // The window grows by the distance dragged: 300 + 30 and 200 + 20.
    EXPECT_EQ(world.Form.size(), QSize(330, 220));
}
