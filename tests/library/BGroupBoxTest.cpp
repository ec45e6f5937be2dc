/*
 * Checks the geometry a TBGroupBox reports and the pixels it paints. The radius and geometry tests
 * query a bare box, while the painting tests build a GroupBoxWorld, configure its box, grab it and
 * compare single pixels with three distinct colours for parent, box and border. Expected positions
 * come from FrameTop and TabRect, which depend on font, caption, radius and tab flag, so they are
 * read after those are set.
 */
#include "BGroupBox.h"

#include "GuiTestSupport.h"
#include "system/Exceptions.h"

#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
const TColor ParentColor = clYellow;
const TColor BoxColor = clWhite;
const TColor Border = clRed;

// A group box of 200 x 100 on a yellow parent, white itself, with a red border.
struct GroupBoxWorld
{
    GroupBoxWorld()
    {
        QPalette parentPalette = Parent.palette();
        parentPalette.setColor(QPalette::Window, ToQColor(ParentColor));
        Parent.setPalette(parentPalette);
        // The parent owns the box through Qt's object tree, so nothing here deletes it.
        Box = new TBGroupBox(&Parent);
        QPalette boxPalette = Box->palette();
        boxPalette.setColor(QPalette::Window, ToQColor(BoxColor));
        Box->setPalette(boxPalette);
        Box->SetBorderColor(Border);
        Box->setGeometry(0, 0, 200, 100);
        Parent.resize(200, 100);
    }
    QImage Grab() { return Grabbed(*Box); }

    QWidget Parent;
    TBGroupBox* Box = nullptr;
};
} // namespace

TEST(BGroupBox, CurveRadiusOutsideItsRangeIsRefused)
{
    TBGroupBox box;
    EXPECT_EQ(box.CurveRadius(), 16);
    box.SetCurveRadius(10);
    // 17 and -1 lie just outside the range. The earlier value 10 is neither the default nor a
    // limit, so a refused call that clamped or reset the radius would show up below.
    for (const int wrong : {20, 17, -1}) {
        SCOPED_TRACE(wrong);
        try {
            box.SetCurveRadius(wrong);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("CurveRadius must be between 0 and 16"));
        }
        EXPECT_EQ(box.CurveRadius(), 10);
    }
    // Both limits are accepted; an exception here would fail the test.
    box.SetCurveRadius(0);
    box.SetCurveRadius(16);
    EXPECT_EQ(box.CurveRadius(), 16);
}

TEST(BGroupBox, TabGeometryFollowsTheTabFont)
{
    TBGroupBox box(QStringLiteral("Options"));
    QFont bold = box.TabFont().Font;
    bold.setBold(true);
    box.SetTabFont({bold, clBlack});
    box.SetCurveRadius(10);
    const QFontMetrics metrics(bold);
    // The tab is 1.8 font heights tall: a height of 15 gives 27, and the frame top is then max(27
    // / 2 - 1, 10) = 12. With a height of 10 the tab is 18, 18 / 2 - 1 is 8, and the radius 10
    // wins.
    const int tabHeight = int(std::nearbyint(1.8 * metrics.height()));
    EXPECT_EQ(box.TabRect(),
              QRect(0, 0, metrics.horizontalAdvance(QStringLiteral("Options")) + 10, tabHeight));
    EXPECT_EQ(box.FrameTop(), std::max(tabHeight / 2 - 1, 10));

    // An empty caption still has a tab as wide as the curve.
    box.setTitle(QString());
    EXPECT_EQ(box.TabRect().width(), 10);
    box.SetDrawTab(false);
    // Without a tab the rectangle starts at x 8, and an empty caption leaves it 6 wide. At twice
    // FrameTop tall, it is centred on the top edge.
    EXPECT_EQ(box.TabRect(), QRect(8, 0, 14 - 8, 2 * box.FrameTop()));
}

TEST(BGroupBox, RoundedCornersShowTheParentAndSquareOnesTheBorder)
{
    for (const int radius : {16, 0}) {
        SCOPED_TRACE(radius);
        GroupBoxWorld world;
        world.Box->setTitle(QStringLiteral("Tab"));
        world.Box->SetCurveRadius(radius);
        const int top = world.Box->FrameTop();
        const QImage image = world.Grab();
        const TColor corner = radius ? ParentColor : Border;
        EXPECT_EQ(PixelAt(image, 0, 99), corner) << "bottom left";
        EXPECT_EQ(PixelAt(image, 199, 99), corner) << "bottom right";
        // The right side starts at the frame's top, not at 0, because the strip above belongs to
        // the tab and the parent.
        EXPECT_EQ(PixelAt(image, 199, top), corner) << "top right";
        EXPECT_EQ(PixelAt(image, 0, 0), corner) << "the tab's top left";
        EXPECT_EQ(PixelAt(image, 150, top - 2), ParentColor) << "above the box, right of the tab";
        EXPECT_EQ(PixelAt(image, 100, 99), Border);
        EXPECT_EQ(PixelAt(image, 199, 60), Border);
        EXPECT_EQ(PixelAt(image, 100, 60), BoxColor);
    }
}

TEST(BGroupBox, TabAndBoxAreOneShape)
{
    GroupBoxWorld world;
    const int radius = world.Box->CurveRadius();
    const int top = world.Box->FrameTop();
    const QRect tab = world.Box->TabRect();
    // The sample points below derive from this width: with the default radius 16 they are x 8,
    // under the tab, and x 36, beside it.
    ASSERT_EQ(tab.width(), radius) << "empty caption";
    const QImage image = world.Grab();
    EXPECT_EQ(PixelAt(image, tab.width() / 2, 0), Border) << "the tab's top edge";
    EXPECT_EQ(PixelAt(image, tab.width() / 2, top), BoxColor) << "no line across the join";
    EXPECT_EQ(PixelAt(image, tab.width() + 20, top), Border) << "the box's top edge beside the tab";
    // For radius 16 this covers y 9 to 90, leaving out the rounded corners. ASSERT stops at the
    // first wrong pixel instead of reporting each one.
    for (int y = radius / 2 + 1; y < 100 - radius / 2 - 1; ++y)
        ASSERT_EQ(PixelAt(image, 0, y), Border) << "the left edge runs through, y " << y;
}

TEST(BGroupBox, WithoutATabTheCaptionSitsInAGapOfTheTopEdge)
{
    GroupBoxWorld world;
    world.Box->setTitle(QStringLiteral("Mail"));
    world.Box->SetDrawTab(false);
    const int top = world.Box->FrameTop();
    const QRect caption = world.Box->TabRect();
    const QImage image = world.Grab();
    EXPECT_EQ(PixelAt(image, caption.left() + 1, top), BoxColor) << "gap";
    EXPECT_EQ(PixelAt(image, caption.right() + 10, top), Border);
    EXPECT_EQ(PixelAt(image, 4, 2), ParentColor) << "no tab";
    // The rectangle straddles the top edge, so both background colours occur in it. A sum below
    // its area means some pixels have another colour, that of the text.
    EXPECT_LT(CountPixels(image, caption, BoxColor) + CountPixels(image, caption, ParentColor),
              caption.width() * caption.height())
        << "the caption is drawn";
}
