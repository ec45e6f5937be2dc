/*
 * Drives a TCustomDrawnSplitter with mouse events and direct calls, then checks region sizes,
 * signals, hints and painted pixels. SplitterWorld shows the splitter as its own 400 pixel window,
 * while WindowWorld puts it in a window that can be resized. Both use an 8 pixel bar, so the two
 * regions share what is left of the length. Minimizing takes the controlled region down to 30
 * pixels, and restoring brings back its last size above that. The bar moves during these steps, so
 * screen positions are mostly taken afresh before each action.
 */
#include "CustomDrawnSplitter.h"

#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Sends a mouse event at a screen position, as the bar sees it at that moment.
void MouseAt(QWidget& Target, QEvent::Type Type, QPoint Global, Qt::MouseButton Button,
             Qt::MouseButtons Buttons)
{
    // The local position is worked out from the screen position at the time of sending, so after a
    // drag has moved the bar the next event still carries matching coordinates. sendEvent handles
    // the event before it returns, so results can be checked at once.
    QMouseEvent event(Type, QPointF(Target.mapFromGlobal(Global)), QPointF(Global), Button, Buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&Target, &event);
}

// Status tips that reach the window.
class TipRecorder final : public QObject
{
public:
    QStringList Tips;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::StatusTip)
            Tips.append(static_cast<QStatusTipEvent*>(Event)->tip());
        // The base class returns false, so the tip is only noted down and still reaches its
        // receiver.
        return QObject::eventFilter(Watched, Event);
    }
};

// Two regions with the bar between them; the region sizes start at 150 and the rest.
class SplitterWorld
{
public:
    // ControlIndex 0 puts First under the button's control and 1 puts Second; a negative value
    // leaves the splitter without a control.
    SplitterWorld(Qt::Orientation Orientation, int ControlIndex) : Splitter(Orientation)
    {
        First = new QWidget;
        Second = new QWidget;
        // Adding a region makes the splitter its parent, so the splitter deletes both.
        Splitter.addWidget(First);
        Splitter.addWidget(Second);
        Splitter.setHandleWidth(8);
        Splitter.resize(400, 400);
        // 150 + 8 for the bar + 242 fills the 400 pixels exactly, so nothing needs to be scaled to
        // fit.
        Splitter.setSizes({150, 242});
        Splitter.SetShowButton(true);
        Splitter.show();
        // ASSERT returns from the function it is in, which a constructor does not allow, so this
        // can only be an EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Splitter));
        if (ControlIndex >= 0)
            Splitter.SetControl(ControlIndex == 0 ? First : Second);
        Bar = Splitter.SplitterHandle();
    }

    int Size(QWidget* Region) const
    {
        // A vertical splitter stacks its regions, so the length that changes is the height.
        return Splitter.orientation() == Qt::Vertical ? Region->height() : Region->width();
    }
    // Worked out on each call, so it follows the bar when that has moved.
    QPoint ButtonCentre() const { return Bar->mapToGlobal(Bar->ButtonRect().center()); }
    // One pixel along the sizing axis.
    QPoint Along(int Distance) const
    {
        // A negative distance goes up or left, which makes First smaller and Second larger.
        return Splitter.orientation() == Qt::Vertical ? QPoint(0, Distance) : QPoint(Distance, 0);
    }
    void Press(QPoint Global)
    {
        // The first button is the one that changed and the second set is what is held afterwards:
        // left and left for a press, none and left for a drag, left and none for a release.
        MouseAt(*Bar, QEvent::MouseButtonPress, Global, Qt::LeftButton, Qt::LeftButton);
    }
    // With the default the move is part of a drag; passing NoButton makes it a plain hover.
    void Move(QPoint Global, Qt::MouseButtons Buttons = Qt::LeftButton)
    {
        MouseAt(*Bar, QEvent::MouseMove, Global, Qt::NoButton, Buttons);
    }
    void Release(QPoint Global)
    {
        MouseAt(*Bar, QEvent::MouseButtonRelease, Global, Qt::LeftButton, Qt::NoButton);
    }
    void Click(QPoint Global)
    {
        Press(Global);
        Release(Global);
    }
    void Drag(QPoint From, QPoint To)
    {
        Press(From);
        // The whole distance comes in a single move, so the splitter sees one jump and not many
        // small steps.
        Move(To);
        Release(To);
    }

    TCustomDrawnSplitter Splitter;
    QWidget* First = nullptr;
    QWidget* Second = nullptr;
    TCustomDrawnSplitterHandle* Bar = nullptr;
    // Members are built in the order declared, so the spies must stay below Splitter. They connect
    // before the constructor body runs, so a signal sent during setup would be counted as well.
    QSignalSpy Minimized{&Splitter, &TCustomDrawnSplitter::OnMinimize};
    QSignalSpy Restored{&Splitter, &TCustomDrawnSplitter::OnRestore};
    QSignalSpy Clicked{&Splitter, &TCustomDrawnSplitter::OnClickButton};
};

struct Layout
{
    const char* Name;
    Qt::Orientation Orientation;
    int ControlIndex;
    TAlign Align;
};

// Index 0 is the upper or left region and index 1 the lower or right one, so these four rows cover
// each side the control can be on.
const Layout Layouts[] = {
    {"top", Qt::Vertical, 0, TAlign::alTop},
    {"bottom", Qt::Vertical, 1, TAlign::alBottom},
    {"left", Qt::Horizontal, 0, TAlign::alLeft},
    {"right", Qt::Horizontal, 1, TAlign::alRight},
};
} // namespace

TEST(CustomDrawnSplitter, ButtonMinimizesAndRestoresTheControlOnEverySide)
{
    for (const Layout& layout : Layouts) {
        SCOPED_TRACE(layout.Name);
        SplitterWorld world(layout.Orientation, layout.ControlIndex);
        ASSERT_EQ(world.Splitter.Align(), layout.Align);
        QWidget* control = world.Splitter.Control();
        QWidget* other = control == world.First ? world.Second : world.First;
        // 150 where the control is First, 242 where it is Second.
        const int before = world.Size(control);
        ASSERT_EQ(world.Size(world.First), 150);

        world.Splitter.ToggleMinimized();
        EXPECT_EQ(world.Size(control), 30);
        EXPECT_EQ(world.Size(other), 400 - 8 - 30);
        EXPECT_TRUE(world.Splitter.Minimized());
        EXPECT_EQ(world.Minimized.count(), 1);
        EXPECT_EQ(world.Restored.count(), 0);
        // ToggleMinimized reports a button click as well, though no mouse was involved.
        EXPECT_EQ(world.Clicked.count(), 1);

        world.Splitter.ToggleMinimized();
        EXPECT_EQ(world.Size(control), before);
        EXPECT_FALSE(world.Splitter.Minimized());
        EXPECT_EQ(world.Minimized.count(), 1);
        EXPECT_EQ(world.Restored.count(), 1);
        EXPECT_EQ(world.Clicked.count(), 2);
        // 0 is the idle state; hovering gives 1 and a press gives 2 in the tests below.
        EXPECT_EQ(world.Bar->ButtonState(), 0);
    }
}

// A window of 800 pixels along the sizing axis filled by the splitter; the control starts at 150.
class WindowWorld
{
public:
    explicit WindowWorld(const Layout& L) : Splitter(new TCustomDrawnSplitter(L.Orientation))
    {
        auto* layout = new QVBoxLayout(&Window);
        // Without margins the splitter is exactly as long as the window.
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the window the splitter's parent, so the plain pointer needs no delete.
        layout->addWidget(Splitter);
        First = new QWidget;
        Second = new QWidget;
        Splitter->addWidget(First);
        Splitter->addWidget(Second);
        Splitter->setHandleWidth(8);
        Splitter->SetShowButton(true);
        Resize(800);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Control = L.ControlIndex == 0 ? First : Second;
        Other = Control == First ? Second : First;
        // Set once the window has its real length: 150 + 8 + 642 = 800. SetControl follows, so the
        // control is already 150 long when it is named.
        Splitter->setSizes(L.ControlIndex == 0 ? QList<int>{150, 642} : QList<int>{642, 150});
        Splitter->SetControl(Control);
    }
    void Resize(int Length)
    {
        Window.resize(Splitter->orientation() == Qt::Vertical ? QSize(300, Length) : QSize(Length, 300));
        // The layout passes a new size on through the event queue, so pending events have to run
        // before region sizes are read.
        QCoreApplication::processEvents();
    }
    int Size(const QWidget* Region) const
    {
        return Splitter->orientation() == Qt::Vertical ? Region->height() : Region->width();
    }

    QWidget Window;
    TCustomDrawnSplitter* Splitter;
    QWidget* First = nullptr;
    QWidget* Second = nullptr;
    QWidget* Control = nullptr;
    QWidget* Other = nullptr;
};

TEST(CustomDrawnSplitter, AResizedWindowLeavesTheControlAtItsSizeMinimizedOrNot)
{
    for (const Layout& layout : Layouts)
        for (const bool minimized : {false, true}) {
            SCOPED_TRACE(layout.Name);
            SCOPED_TRACE(minimized ? "minimized" : "normal");
            WindowWorld world(layout);
            ASSERT_EQ(world.Size(world.Control), 150);
            if (minimized)
                world.Splitter->ToggleMinimized();
            const int size = minimized ? 30 : 150;
            ASSERT_EQ(world.Size(world.Control), size);
            // Growing, shrinking and growing again all leave the control alone; the other region
            // takes the whole difference. At 1200 it gets 1200 - 8 - 150 = 1042, or 1162 when the
            // control is minimized.
            for (const int length : {1200, 800, 1000}) {
                world.Resize(length);
                EXPECT_EQ(world.Size(world.Control), size) << length;
                EXPECT_EQ(world.Size(world.Other), length - 8 - size) << length;
                EXPECT_EQ(world.Splitter->Minimized(), minimized);
            }
            if (minimized) {
                world.Splitter->ToggleMinimized();
                // The three resizes in between must not have replaced the remembered size.
                EXPECT_EQ(world.Size(world.Control), 150) << "the size from before it was minimized";
            }
        }
}

TEST(CustomDrawnSplitter, TheControlHidesWithItsBarAndComesBackAsItWas)
{
    for (const bool minimized : {false, true}) {
        SCOPED_TRACE(minimized ? "minimized" : "normal");
        WindowWorld world(Layouts[2]);
        if (minimized)
            world.Splitter->ToggleMinimized();
        const int size = world.Size(world.Control);
        // Created after the toggle above, so they count only what hiding and showing send, which
        // has to be nothing.
        QSignalSpy minimizes(world.Splitter, &TCustomDrawnSplitter::OnMinimize);
        QSignalSpy restores(world.Splitter, &TCustomDrawnSplitter::OnRestore);

        world.Splitter->SetControlVisible(false);
        QCoreApplication::processEvents();
        EXPECT_FALSE(world.Control->isVisible());
        EXPECT_FALSE(world.Splitter->SplitterHandle()->isVisible());
        // The bar takes no room either, so the full 800 pixels go to the other region.
        EXPECT_EQ(world.Size(world.Other), 800) << "the other region fills the window";
        // The window changes while the control is hidden, so its old size has to be remembered and
        // cannot be worked out from the proportions.
        world.Resize(1200);

        world.Splitter->SetControlVisible(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(world.Control->isVisible());
        EXPECT_TRUE(world.Splitter->SplitterHandle()->isVisible());
        EXPECT_EQ(world.Size(world.Control), size);
        EXPECT_EQ(world.Size(world.Other), 1200 - 8 - size);
        EXPECT_EQ(world.Splitter->Minimized(), minimized);
        EXPECT_EQ(minimizes.count() + restores.count(), 0);
    }
}

TEST(CustomDrawnSplitter, MinSizeWinsOverTheRegionsOwnMinimum)
{
    SplitterWorld world(Qt::Vertical, 1);
    // A region whose contents ask for 120 pixels.
    auto* layout = new QVBoxLayout(world.Second);
    auto* content = new QWidget;
    // A splitter normally keeps a region at or above what its layout asks for, so reaching 30
    // means that MinSize has overruled the 120.
    content->setMinimumHeight(120);
    layout->addWidget(content);
    // Lets the new layout report its minimum before the toggle relies on it.
    QCoreApplication::processEvents();
    world.Splitter.ToggleMinimized();
    EXPECT_EQ(world.Size(world.Second), 30);
    EXPECT_TRUE(world.Splitter.Minimized());
    world.Splitter.ToggleMinimized();
    EXPECT_EQ(world.Size(world.Second), 242);
}

TEST(CustomDrawnSplitter, ClickOnTheButtonToggles)
{
    SplitterWorld world(Qt::Vertical, 0);
    world.Click(world.ButtonCentre());
    EXPECT_TRUE(world.Splitter.Minimized());
    EXPECT_EQ(world.Size(world.First), 30);
    // A small slip of the mouse still counts as a click, and the bar does not follow it.
    world.Press(world.ButtonCentre());
    world.Move(world.ButtonCentre() + world.Along(3));
    EXPECT_EQ(world.Size(world.First), 30);
    // The bar has not moved, so the release is 5 pixels from the press, and it still toggles.
    world.Release(world.ButtonCentre() + world.Along(5));
    EXPECT_FALSE(world.Splitter.Minimized());
    EXPECT_EQ(world.Size(world.First), 150);
    EXPECT_EQ(world.Minimized.count(), 1);
    EXPECT_EQ(world.Restored.count(), 1);
    EXPECT_EQ(world.Clicked.count(), 2);
}

TEST(CustomDrawnSplitter, DraggingFromTheButtonResizesWithoutToggling)
{
    SplitterWorld world(Qt::Horizontal, 1);
    const int before = world.Size(world.Second);
    // Moving the bar 40 pixels left takes Second from 242 to 282. That is far enough to turn the
    // press into a drag, so the release must not count as a click.
    world.Drag(world.ButtonCentre(), world.ButtonCentre() + world.Along(-40));
    EXPECT_EQ(world.Size(world.Second), before + 40);
    EXPECT_FALSE(world.Splitter.Minimized());
    EXPECT_EQ(world.Clicked.count(), 0);
    EXPECT_EQ(world.Minimized.count(), 0);
    EXPECT_NE(world.Bar->ButtonState(), 2) << "no longer pressed";

    // The size after the drag is the one the button restores.
    world.Splitter.ToggleMinimized();
    world.Splitter.ToggleMinimized();
    EXPECT_EQ(world.Size(world.Second), before + 40);
}

TEST(CustomDrawnSplitter, DraggingToAndFromMinSizeReportsOnce)
{
    SplitterWorld world(Qt::Vertical, 0);
    // A point across the middle of the 8 pixel bar but near its end, away from the button.
    const QPoint grip = world.Bar->mapToGlobal(QPoint(5, 4));
    // The bar starts at 150 and can go up only 120 pixels before First reaches 30; the rest of the
    // 400 is ignored.
    world.Drag(grip, grip + world.Along(-400));
    EXPECT_EQ(world.Size(world.First), 30) << "MinSize holds";
    EXPECT_TRUE(world.Splitter.Minimized());
    EXPECT_EQ(world.Minimized.count(), 1);

    // Measured again, because the first drag has moved the bar.
    const QPoint bar = world.Bar->mapToGlobal(QPoint(5, 4));
    // Ten pixels take First from 30 to 40, which already ends the minimized state and sends the
    // one OnRestore. The longer drag after it sends no second one.
    world.Drag(bar, bar + world.Along(10));
    world.Drag(bar + world.Along(10), bar + world.Along(500));
    EXPECT_FALSE(world.Splitter.Minimized());
    EXPECT_EQ(world.Size(world.Second), 30) << "MinSize holds for the other region too";
    EXPECT_EQ(world.Restored.count(), 1);
    EXPECT_EQ(world.Minimized.count(), 1);
    EXPECT_EQ(world.Clicked.count(), 0);

    // Restoring after a drag-minimize returns to the last size away from MinSize.
    world.Drag(world.Bar->mapToGlobal(QPoint(5, 4)),
               world.Bar->mapToGlobal(QPoint(5, 4)) + world.Along(-1000));
    world.Splitter.ToggleMinimized();
    // 362 pixels, where the long drag had left First before it was minimized again.
    EXPECT_EQ(world.Size(world.First), 400 - 8 - 30);
}

TEST(CustomDrawnSplitter, HintsSayWhatAClickOrADragWillDo)
{
    SplitterWorld world(Qt::Vertical, 1);
    TipRecorder tips;
    // The splitter is the top-level window here, and Qt passes a status tip up from the bar to its
    // parents, so the filter sees it.
    world.Splitter.installEventFilter(&tips);
    const QPoint elsewhere = world.Bar->mapToGlobal(QPoint(5, 4));

    world.Move(world.ButtonCentre(), Qt::NoButton);
    EXPECT_EQ(world.Splitter.Hint(), QStringLiteral("Click to minimize"));
    EXPECT_EQ(world.Bar->ButtonState(), 1);
    world.Move(elsewhere, Qt::NoButton);
    EXPECT_EQ(world.Splitter.Hint(), QStringLiteral("Drag to resize"));
    EXPECT_EQ(world.Bar->statusTip(), QStringLiteral("Drag to resize"));
    EXPECT_EQ(world.Bar->ButtonState(), 0);

    world.Splitter.ToggleMinimized();
    world.Move(world.ButtonCentre(), Qt::NoButton);
    EXPECT_EQ(world.Splitter.Hint(), QStringLiteral("Click to restore"));
    // Three moves give three tips; the toggle between them adds none.
    EXPECT_EQ(tips.Tips, (QStringList{QStringLiteral("Click to minimize"), QStringLiteral("Drag to resize"),
                                      QStringLiteral("Click to restore")}));

    world.Splitter.OnGetButtonHint = [](QObject*, QString& Hint) { Hint = QStringLiteral("Show the panel"); };
    // The handler gets the default text by reference, so it can add to it as here or replace it as
    // the button's handler does.
    world.Splitter.OnGetSplitterHint = [](QObject*, QString& Hint) { Hint += QStringLiteral("!"); };
    // This point was taken before the toggle moved the bar, but it is still off the button, so it
    // asks for the splitter's hint.
    world.Move(elsewhere, Qt::NoButton);
    EXPECT_EQ(world.Splitter.Hint(), QStringLiteral("Drag to resize!"));
    world.Move(world.ButtonCentre(), Qt::NoButton);
    EXPECT_EQ(world.Splitter.Hint(), QStringLiteral("Show the panel"));
}

TEST(CustomDrawnSplitter, ArrowIsAFiveByThreeTrianglePointingAtTheControl)
{
    const struct
    {
        const char* Name;
        Qt::Orientation Orientation;
        int ControlIndex;
        QSize Size;
        // Holds for a control at its normal size; minimizing turns the arrow round.
        bool PointsToStart; // up or left
    } cases[] = {
        {"top", Qt::Vertical, 0, QSize(5, 3), true},
        {"bottom", Qt::Vertical, 1, QSize(5, 3), false},
        {"left", Qt::Horizontal, 0, QSize(3, 5), true},
        {"right", Qt::Horizontal, 1, QSize(3, 5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SplitterWorld world(c.Orientation, c.ControlIndex);
        for (const bool minimized : {false, true}) {
            SCOPED_TRACE(minimized);
            if (minimized)
                world.Splitter.ToggleMinimized();
            const QImage image = Grabbed(*world.Bar);
            const QRect arrow = BoundsOf(image, clRed);
            ASSERT_EQ(arrow.size(), c.Size);
            // Rows of 5, 3 and 1 pixels make up the triangle.
            EXPECT_EQ(CountPixels(image, arrow, clRed), 9);
            // The apex: the single pixel at the pointed end.
            const bool start = c.PointsToStart != minimized;
            // The arrow points at the start when exactly one of PointsToStart and minimized is
            // true. For the top control that means up at normal size and down, at the bottom row,
            // once minimized.
            const QPoint apex = c.Orientation == Qt::Vertical
                                    ? QPoint(arrow.center().x(), start ? arrow.top() : arrow.bottom())
                                    : QPoint(start ? arrow.left() : arrow.right(), arrow.center().y());
            // A line across the full width of the arrow at its tip. The opposite side would hold
            // five red pixels, so a count of one proves the direction.
            const QRect apexLine = c.Orientation == Qt::Vertical ? QRect(arrow.left(), apex.y(), 5, 1)
                                                                 : QRect(apex.x(), arrow.top(), 1, 5);
            EXPECT_EQ(PixelAt(image, apex.x(), apex.y()), clRed);
            EXPECT_EQ(CountPixels(image, apexLine, clRed), 1);
        }
    }
}

TEST(CustomDrawnSplitter, ABarLeftAtTheStylesWidthGrowsForItsButtonsWholeArrow)
{
    // The book browser's splitter keeps the bar width of the style, thinner than the button's arrow.
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        SCOPED_TRACE(orientation == Qt::Vertical ? "heights" : "widths");
        TCustomDrawnSplitter splitter(orientation);
        auto* first = new QWidget;
        splitter.addWidget(first);
        splitter.addWidget(new QWidget);
        // If the style's bar were thick enough already, the growth checked below would prove
        // nothing.
        ASSERT_LT(splitter.handleWidth(), splitter.ButtonThickness()) << "the style's bar is thinner";
        // No bar width is set in this test, so the growth to 8 comes from the splitter itself.
        splitter.SetShowButton(true);
        splitter.SetControl(first);
        EXPECT_EQ(splitter.handleWidth(), 8) << "the arrow's three rows, its shift and the frame";
        splitter.resize(300, 300);
        splitter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
        TCustomDrawnSplitterHandle* bar = splitter.SplitterHandle();
        // The whole bar is counted, not just the button, so an arrow cut off at the edge would
        // fall short of 9.
        EXPECT_EQ(CountPixels(Grabbed(*bar), bar->rect(), clRed), 9) << "the whole arrow";
        // Pressed, the arrow moves a pixel and still shows whole.
        const QPoint middle = bar->ButtonRect().center();
        MouseAt(*bar, QEvent::MouseButtonPress, bar->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(CountPixels(Grabbed(*bar), bar->rect(), clRed), 9) << "the whole pressed arrow";
    }
}

TEST(CustomDrawnSplitter, ButtonFaceFollowsItsState)
{
    SplitterWorld world(Qt::Vertical, 0);
    const QRect button = world.Bar->ButtonRect();
    // Near the lower left of the button, clear of the frame, the highlight and the arrow, so it
    // shows the plain face colour.
    const QPoint face(button.left() + 3, button.bottom() - 1);
    const TColor grey = RGB(128, 128, 128);

    QImage image = Grabbed(*world.Bar);
    EXPECT_EQ(PixelAt(image, face.x(), face.y()), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelAt(image, button.left() + 1, button.top()), grey) << "frame";
    // The corner pixel matches the bar's own first pixel, so the button leaves its corners
    // unpainted.
    EXPECT_EQ(PixelAt(image, button.left(), button.top()), PixelAt(image, 0, 0)) << "rounded corner";
    EXPECT_EQ(PixelAt(image, button.left() + 1, button.top() + 1), clWhite) << "highlight";

    world.Move(world.ButtonCentre(), Qt::NoButton);
    image = Grabbed(*world.Bar);
    EXPECT_EQ(PixelAt(image, face.x(), face.y()), RGB(207, 207, 255)) << "hot";

    world.Press(world.ButtonCentre());
    image = Grabbed(*world.Bar);
    EXPECT_EQ(world.Bar->ButtonState(), 2);
    EXPECT_EQ(PixelAt(image, face.x(), face.y()), ColorToRGB(clBtnFace)) << "pressed";
    EXPECT_EQ(PixelAt(image, button.left() + 1, button.top()), clBlack);
    // The white highlight has turned grey and the frame black, while the face is back to its
    // normal colour; that is how pressed differs from hot.
    EXPECT_EQ(PixelAt(image, button.left() + 1, button.top() + 1), grey);
    world.Release(world.ButtonCentre());
}

TEST(CustomDrawnSplitter, WithoutAControlTheButtonPaintsButClicksChangeNothing)
{
    SplitterWorld world(Qt::Vertical, -1);
    EXPECT_EQ(world.Splitter.Align(), TAlign::alNone);
    const QImage image = Grabbed(*world.Bar);
    // The arrow is painted even with no control to point at.
    EXPECT_EQ(BoundsOf(image, clRed).size(), QSize(5, 3));
    world.Move(world.ButtonCentre(), Qt::NoButton);
    EXPECT_EQ(world.Bar->ButtonState(), 1);
    world.Click(world.ButtonCentre());
    world.Splitter.ToggleMinimized();
    EXPECT_EQ(world.Size(world.First), 150);
    // Counts cannot be negative, so a sum of 0 means that none of the three signals was sent.
    EXPECT_EQ(world.Minimized.count() + world.Restored.count() + world.Clicked.count(), 0);

    // A control that goes away leaves the splitter without one.
    world.Splitter.SetControl(world.Second);
    // Deleted from outside, so the splitter has to notice and drop its pointer; Control must not
    // return the dead widget.
    delete world.Second;
    EXPECT_EQ(world.Splitter.Control(), nullptr);
}

TEST(CustomDrawnSplitter, WithoutTheButtonTheBarIsAllGripDots)
{
    SplitterWorld world(Qt::Horizontal, 0);
    world.Splitter.SetShowButton(false);
    const QImage image = Grabbed(*world.Bar);
    // No red means no arrow. For the dots counted next, (401 - 16) / 11 = 35, plus the first one
    // makes 36, and 4 grey pixels each give 144.
    EXPECT_TRUE(BoundsOf(image, clRed).isEmpty());
    // Dots of 3 x 3 every 11 pixels down a 400 pixel bar: 36 of them, a 2 x 2 grey square each.
    EXPECT_EQ(CountPixels(image, image.rect(), RGB(128, 128, 128)), ((401 - 16) / 11 + 1) * 4);
    // The middle of the 8 by 400 bar also offers only dragging now that there is no button to
    // click.
    world.Move(world.Bar->mapToGlobal(QPoint(4, 200)), Qt::NoButton);
    EXPECT_EQ(world.Splitter.Hint(), QStringLiteral("Drag to resize"));
}
