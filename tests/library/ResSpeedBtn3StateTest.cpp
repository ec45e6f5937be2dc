#include "ResSpeedBtn3State.h"

#include "ResBtBtnTestSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
const QString Normal = QStringLiteral("BMP_ARROWDN_CYAN_NORMAL");
const QString Highlighted = QStringLiteral("BMP_ARROWDN_CYAN_HIGHLIGHTED");
const QString Down = QStringLiteral("BMP_ARROWDN_CYAN_DOWN");

struct SpeedButton
{
    SpeedButton()
    {
        SetTestBackground(Btn);
        Btn.SetBitmapNormal(Normal);
        Btn.SetBitmapHighlighted(Highlighted);
        Btn.SetBitmapDown(Down);
        Btn.show();
    }
    ::testing::AssertionResult Shows(const QString& Name)
    {
        return ShowsBitmap(Painted(Btn), LoadBitmapResource(Name), 0, 0);
    }
    TResSpeedBtn3State Btn;
};
} // namespace

TEST(ResSpeedBtn3StateTest, TheThreeLooksComeFromTheirPictures)
{
    SpeedButton b;
    EXPECT_EQ(b.Btn.size(), QSize(16, 16));
    // The three pictures differ, so each look is told apart.
    ASSERT_NE(LoadBitmapResource(Normal), LoadBitmapResource(Highlighted));
    ASSERT_NE(LoadBitmapResource(Normal), LoadBitmapResource(Down));
    EXPECT_TRUE(b.Shows(Normal));

    Enter(b.Btn);
    EXPECT_TRUE(b.Shows(Highlighted));
    Mouse(b.Btn, QEvent::MouseButtonPress, QPoint(8, 8));
    EXPECT_TRUE(b.Shows(Down));

    // Moving out while pressed shows the normal look again and makes no click.
    QSignalSpy clicks(&b.Btn, &TResSpeedBtn3State::OnClick);
    Mouse(b.Btn, QEvent::MouseMove, QPoint(30, 8));
    EXPECT_TRUE(b.Shows(Normal));
    Mouse(b.Btn, QEvent::MouseButtonRelease, QPoint(30, 8));
    EXPECT_TRUE(b.Shows(Normal));
    EXPECT_EQ(clicks.count(), 0);

    // A press and a release over it click once and leave it highlighted.
    Enter(b.Btn);
    Mouse(b.Btn, QEvent::MouseButtonPress, QPoint(8, 8));
    Mouse(b.Btn, QEvent::MouseButtonRelease, QPoint(8, 8));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(b.Shows(Highlighted));
    Leave(b.Btn);
    EXPECT_TRUE(b.Shows(Normal));
}

TEST(ResSpeedBtn3StateTest, ADoubleClickIsOneClick)
{
    SpeedButton b;
    QSignalSpy clicks(&b.Btn, &TResSpeedBtn3State::OnClick);
    Enter(b.Btn);
    Mouse(b.Btn, QEvent::MouseButtonPress, QPoint(8, 8));
    Mouse(b.Btn, QEvent::MouseButtonRelease, QPoint(8, 8));
    Mouse(b.Btn, QEvent::MouseButtonDblClick, QPoint(8, 8));
    EXPECT_TRUE(b.Shows(Down)) << "the second press looks pressed";
    Mouse(b.Btn, QEvent::MouseButtonRelease, QPoint(8, 8));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(b.Shows(Highlighted));

    // The next single click counts again.
    Mouse(b.Btn, QEvent::MouseButtonPress, QPoint(8, 8));
    Mouse(b.Btn, QEvent::MouseButtonRelease, QPoint(8, 8));
    EXPECT_EQ(clicks.count(), 2);
}

TEST(ResSpeedBtn3StateTest, DisabledItIsGreyedAndTheMouseDoesNotHighlightIt)
{
    SpeedButton b;
    b.Btn.setEnabled(false);
    EXPECT_TRUE(ShowsBitmap(Painted(b.Btn), LoadBitmapResource(Normal), 0, 0, Greyed));
    Enter(b.Btn);
    EXPECT_FALSE(b.Btn.Hot());
    EXPECT_TRUE(ShowsBitmap(Painted(b.Btn), LoadBitmapResource(Normal), 0, 0, Greyed));

    // Names are stored without a repaint and used at the next one; a missing picture draws nothing.
    b.Btn.setEnabled(true);
    b.Btn.SetBitmapNormal(QStringLiteral("NO_SUCH_PICTURE"));
    EXPECT_TRUE(OnlyBackground(Painted(b.Btn)));
}

TEST(ResSpeedBtn3StateTest, ALaidOutButtonIsAsLargeAsItsLargestPictureAndClicksWhereItIsDrawn)
{
    // Beside a label that takes all the room it can, as in the entry browser's bottom bar.
    QWidget bar;
    SetTestBackground(bar);
    auto* layout = new QHBoxLayout(&bar);
    layout->addWidget(new QLabel(QStringLiteral("3 entries found."), &bar), 1);
    auto* button = new TResSpeedBtn3State(&bar);
    // Pictures of 9, 15 and 12 pixels square: the highlighted one is the largest.
    button->SetBitmapNormal(QStringLiteral("BMP_PLUS_CYAN"));
    button->SetBitmapHighlighted(QStringLiteral("BMP_EXPAND_WHITE_NORMAL"));
    button->SetBitmapDown(QStringLiteral("BMP_CHECK_GREEN_12X12"));
    layout->addWidget(button);
    bar.resize(400, 60);
    bar.show();
    layout->activate();
    EXPECT_EQ(button->size(), QSize(15, 15)) << "every look has room, and no more";

    // No picture: the size it was made with.
    TResSpeedBtn3State bare;
    EXPECT_EQ(bare.sizeHint(), QSize(16, 16));

    // A click at the middle of the place where the bar draws it clicks it.
    QSignalSpy clicks(button, &TResSpeedBtn3State::OnClick);
    const QPoint middle = button->geometry().center();
    ASSERT_EQ(bar.childAt(middle), button);
    QTest::mouseClick(bar.childAt(middle), Qt::LeftButton, {}, button->mapFrom(&bar, middle));
    EXPECT_EQ(clicks.count(), 1);
}
