/*
 * Builds small forms with the New... factories of the form kit and checks the controls they
 * return, by their properties and by simulated mouse clicks. The click tests put controls into a
 * Form, show it and then click through ClickWhereDrawn, which needs a window that is exposed and
 * laid out. Tests that only read properties use an unshown parent instead. In both cases the
 * parent owns the controls, so no test deletes them.
 */
#include "FormKit.h"

#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// A shown form whose layout gives every control added to it its size.
struct Form
{
    Form() { Layout = new QVBoxLayout(&Window); }
    template <typename T> T* Add(T* Control)
    {
        // addWidget reparents the control to Window if it has another parent, and handing the
        // pointer back lets a factory call be wrapped in Add.
        Layout->addWidget(Control);
        return Control;
    }
    void Show()
    {
        Window.show();
        // A failed ASSERT leaves only this function, so the calling test still goes on. Waiting
        // matters because clicks and geometry are tested right after.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    QDialog Window;
    QVBoxLayout* Layout = nullptr;
};

// A left click in the middle of Control, where its window draws it.
void ClickWhereDrawn(QWidget* Control)
{
    ASSERT_TRUE(Control->isVisible()) << Control->objectName().toStdString();
    ASSERT_FALSE(Control->rect().isEmpty()) << Control->objectName().toStdString();
    const QPoint middle = Control->rect().center();
    // childAt gives the topmost visible child at that point, or null. It may be a part inside
    // Control, hence the ancestor test; a sibling lying on top fails it.
    QWidget* drawn = Control->window()->childAt(Control->mapTo(Control->window(), middle));
    ASSERT_TRUE(drawn == Control || Control->isAncestorOf(drawn)) << Control->objectName().toStdString();
    // mouseClick sends the event straight to Control whatever covers it, so only the check above
    // notices a hidden control.
    QTest::mouseClick(Control, Qt::LeftButton, {}, middle);
}
} // namespace

TEST(FormKitTest, EachButtonIsNamedHintedAndRunsItsClick)
{
    struct Case
    {
        const char* Kind;
        QString Picture;
        std::function<QWidget*(QWidget*, const TButtonSpec&)> Make;
    };
    const Case cases[] = {
        {"push", {}, [](QWidget* Parent, const TButtonSpec& Spec) { return NewPushButton(Parent, Spec); }},
        {"resource", u"BMP_OK"_s,
         [](QWidget* Parent, const TButtonSpec& Spec) { return NewResButton(Parent, Spec); }},
        {"speed", u"BMP_ARROWDN_CYAN"_s,
         [](QWidget* Parent, const TButtonSpec& Spec) { return NewSpeedButton(Parent, Spec); }},
        {"transparent", u"BMP_OK"_s,
         [](QWidget* Parent, const TButtonSpec& Spec) { return NewTransparentButton(Parent, Spec); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        // A new form for each kind, so btnGo and btnIdle are found once only and the count starts
        // at zero.
        Form form;
        int clicks = 0;
        QWidget* button = form.Add(c.Make(&form.Window, {.Name = u"btnGo"_s,
                                                         .Caption = u"Go"_s,
                                                         .Hint = u"Goes on"_s,
                                                         .Picture = c.Picture,
                                                         .OnClick = [&clicks] { ++clicks; }}));
        // Picture-only buttons have their own size; give them room to be clicked.
        button->setMinimumSize(16, 16);
        // One without a click to run is a plain button that a click leaves alone.
        QWidget* idle = form.Add(c.Make(&form.Window, {.Name = u"btnIdle"_s, .Caption = u"Idle"_s}));
        idle->setMinimumSize(16, 16);
        form.Show();

        EXPECT_EQ(form.Window.findChild<QWidget*>(u"btnGo"_s), button);
        EXPECT_EQ(button->parentWidget(), &form.Window);
        EXPECT_EQ(button->statusTip(), u"Goes on"_s);
        EXPECT_TRUE(idle->statusTip().isEmpty());
        ClickWhereDrawn(button);
        EXPECT_EQ(clicks, 1);
        ClickWhereDrawn(idle);
        // Still 1: the idle button neither runs a click of its own nor that of its neighbour.
        EXPECT_EQ(clicks, 1);
        ClickWhereDrawn(button);
        EXPECT_EQ(clicks, 2);
    }
}

TEST(FormKitTest, ButtonsShowTheirCaptionAndPictureAndNeverTakeTheDefault)
{
    QWidget parent;
    QPushButton* push = NewPushButton(&parent, {.Name = u"btnPush"_s, .Caption = u"Save"_s});
    EXPECT_EQ(push->text(), u"Save"_s);
    EXPECT_FALSE(push->autoDefault());

    TResBitBtn* res =
        NewResButton(&parent, {.Name = u"btnRes"_s, .Caption = u"Exit"_s, .Picture = u"BMP_REC_ADD"_s});
    EXPECT_EQ(res->text(), u"Exit"_s);
    EXPECT_EQ(res->ResourceId(), u"BMP_REC_ADD"_s);
    EXPECT_FALSE(res->autoDefault());

    // The speed button's picture is the stem of its three looks; without one it has none.
    TResSpeedBtn3State* speed =
        NewSpeedButton(&parent, {.Name = u"btnSpeed"_s, .Picture = u"BMP_ARROWDN_CYAN"_s});
    EXPECT_EQ(speed->BitmapNormal(), u"BMP_ARROWDN_CYAN_NORMAL"_s);
    EXPECT_EQ(speed->BitmapHighlighted(), u"BMP_ARROWDN_CYAN_HIGHLIGHTED"_s);
    EXPECT_EQ(speed->BitmapDown(), u"BMP_ARROWDN_CYAN_DOWN"_s);
    TResSpeedBtn3State* bare = NewSpeedButton(&parent, {.Name = u"btnBare"_s});
    EXPECT_TRUE(bare->BitmapNormal().isEmpty());
    EXPECT_TRUE(bare->BitmapDown().isEmpty());

    TBTransparentButton* transparent =
        NewTransparentButton(&parent, {.Name = u"btnTransparent"_s, .Picture = u"BMP_OK"_s});
    EXPECT_EQ(transparent->ResourceId(), u"BMP_OK"_s);
}

TEST(FormKitTest, RadiosAnswerTheirGroupByIdAndTheFallbackCoversUnknownIds)
{
    Form form;
    // Declared after form, so it goes first; QButtonGroup lets go of its buttons when destroyed
    // and the radios live on as children of box.
    QButtonGroup group;
    QGroupBox* box = form.Add(NewGroupBox(&form.Window, u"gbSide"_s, u"Side"_s));
    // The radios are children of box, so the form's layout does not place them; without this
    // layout they would lie on top of each other and ClickWhereDrawn would reject one.
    auto* inner = new QVBoxLayout(box);
    QRadioButton* left = NewRadio(box, u"rbLeft"_s, u"Left"_s, group, 3, u"Left side"_s);
    QRadioButton* right = NewRadio(box, u"rbRight"_s, u"Right"_s, group, 4);
    inner->addWidget(left);
    inner->addWidget(right);
    QCheckBox* check = form.Add(NewCheck(&form.Window, u"chShow"_s, u"Show"_s, u"Shows it"_s));
    form.Show();

    EXPECT_EQ(box->title(), u"Side"_s);
    EXPECT_EQ(form.Window.findChild<QGroupBox*>(u"gbSide"_s), box);
    EXPECT_EQ(left->text(), u"Left"_s);
    EXPECT_EQ(left->statusTip(), u"Left side"_s);
    EXPECT_EQ(group.checkedId(), -1);

    ClickWhereDrawn(right);
    EXPECT_EQ(group.checkedId(), 4);
    ClickWhereDrawn(left);
    EXPECT_EQ(group.checkedId(), 3);
    EXPECT_FALSE(right->isChecked());

    // Id, the fallback for an id no button has, and nothing for neither.
    const struct
    {
        int Id;
        int Fallback;
        int Checked;
    } picks[] = {{4, 3, 4}, {3, 4, 3}, {0, 4, 4}, {7, 9, 4}};
    // The rows build on each other: 0 has no button, so fallback 4 is checked; 7 and 9 are both
    // unknown, so the 4 from the row before must stay.
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.Id);
        CheckButtonById(group, pick.Id, pick.Fallback);
        EXPECT_EQ(group.checkedId(), pick.Checked);
    }

    EXPECT_EQ(check->text(), u"Show"_s);
    EXPECT_EQ(check->statusTip(), u"Shows it"_s);
    ClickWhereDrawn(check);
    EXPECT_TRUE(check->isChecked());
}

TEST(FormKitTest, APanelHasItsNameAndFrame)
{
    QWidget parent;
    QFrame* plain = NewPanel(&parent, u"paPlain"_s);
    EXPECT_EQ(plain->objectName(), u"paPlain"_s);
    // frameStyle packs shape and shadow into one int, so equality also rules out stray shadow
    // bits.
    EXPECT_EQ(plain->frameStyle(), int(QFrame::NoFrame));
    QFrame* boxed = NewPanel(&parent, u"paBoxed"_s, QFrame::Box | QFrame::Plain);
    EXPECT_EQ(boxed->frameStyle(), int(QFrame::Box | QFrame::Plain));
    EXPECT_EQ(boxed->parentWidget(), &parent);
}

TEST(FormKitTest, AButtonRowPutsItsButtonsAtItsEndsInTheirOrder)
{
    Form form;
    QPushButton* buttons[5];
    for (int i = 0; i < 5; ++i)
        buttons[i] =
            NewPushButton(&form.Window, {.Name = u"btn%1"_s.arg(i), .Caption = u"Button %1"_s.arg(i)});
    // Copies the five pointers, so the names follow the order of creation, button 0 being left and
    // button 4 only.
    const auto [left, left2, right, right2, only] = buttons;
    form.Layout->addLayout(NewButtonRow({left, left2}, {right, right2}));
    form.Layout->addLayout(NewButtonRow({only}));
    form.Window.resize(900, 200);
    form.Show();

    // The buttons are children of the window, so their geometry is in its coordinates and can be
    // compared with the area inside the margins.
    const QRect area = form.Window.rect().marginsRemoved(form.Layout->contentsMargins());
    EXPECT_EQ(left->geometry().left(), area.left());
    EXPECT_LT(left->geometry().right(), left2->geometry().left());
    // At 900 wide the bound is 300 at most, far more than ordinary spacing between neighbours, so
    // only a stretch can pass.
    EXPECT_GT(right->geometry().left() - left2->geometry().right(), area.width() / 3)
        << "the stretch between";
    EXPECT_LT(right->geometry().right(), right2->geometry().left());
    EXPECT_EQ(right2->geometry().right(), area.right());
    EXPECT_EQ(only->geometry().right(), area.right());
    EXPECT_GT(only->geometry().left(), area.center().x());
}
