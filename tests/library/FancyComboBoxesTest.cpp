/*
 * Checks that a list box and a combo box paint their items alike: 16 pixels high, with a gradient
 * bar under the selected one. The list box is grabbed as a widget. The combo box is tested in its
 * closed edit part, by a direct call to its item painter and in its opened list. A painter
 * supplied by the owner replaces the built-in drawing but still receives prepared colours.
 */
#include "FancyComboBoxes.h"

#include "GuiTestSupport.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Each channel may differ by Tolerance on its own, so with 3 the colours 248, 250, 250 and 251,
// 247, 250 still count as near.
bool Near(TColor A, TColor B, int Tolerance)
{
    return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance &&
           std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
           std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}

// Asks the style for the text part of the closed box, so the pixel checks leave out the frame and
// the arrow whatever style is running.
QRect EditField(TFancyComboBox& Box)
{
    QStyleOptionComboBox option;
    option.initFrom(&Box);
    option.editable = false;
    return Box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &Box);
}
} // namespace

TEST(FancyListBox, SelectedItemIsAGradientBar)
{
    TFancyListBox list;
    list.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    list.resize(160, 100);
    list.setCurrentRow(1);
    const QRect selected = list.visualItemRect(list.item(1));
    const QRect other = list.visualItemRect(list.item(2));
    ASSERT_EQ(selected.height(), 16);
    const QImage image = list.viewport()->grab().toImage();

    // The last row must have the end colour exactly; the first row is only compared within 3, as a
    // gradient may already have moved off its start there.
    EXPECT_EQ(PixelAt(image, selected.left(), selected.bottom()), RGB(209, 222, 220)) << "the gradient's end";
    EXPECT_TRUE(Near(PixelAt(image, selected.left(), selected.top()), RGB(248, 250, 250), 3)) << "its start";
    EXPECT_EQ(PixelAt(image, other.left(), other.top()), ColorToRGB(clWindow));
    // Fewer background pixels than the area holds means that something was drawn on the unselected
    // row.
    EXPECT_LT(CountPixels(image, other.adjusted(2, 0, 0, 0), ColorToRGB(clWindow)),
              (other.width() - 2) * other.height())
        << "the item's text";
}

TEST(FancyListBox, OwnPainterGetsTheBrushAndPenAndDrawsAlone)
{
    TFancyListBox list;
    list.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    list.resize(160, 60);
    list.SetFontColorHi(clMaroon);
    list.setCurrentRow(0);
    struct Call
    {
        int Index;
        TColor Brush;
        TColor Pen;
        bool Selected;
    };
    // Records one entry per painter call, so the size check below also shows that each of the two
    // items is painted just once.
    std::vector<Call> calls;
    list.OnDrawItem = [&](QWidget* Control, int Index, QPainter& Canvas, const QRect& Rect,
                          TOwnerDrawState State) {
        EXPECT_EQ(Control, &list);
        calls.push_back({Index, FromQColor(Canvas.brush().color()), FromQColor(Canvas.pen().color()),
                         State.testFlag(TOwnerDrawStateFlag::odSelected)});
        // Fills the whole item in a colour the list does not use, so that later drawing over it
        // would show.
        Canvas.fillRect(Rect, Qt::green);
    };
    const QRect first = list.visualItemRect(list.item(0));
    const QImage image = list.viewport()->grab().toImage();
    ASSERT_EQ(calls.size(), 2u);
    for (const Call& call : calls) {
        SCOPED_TRACE(call.Index);
        EXPECT_EQ(call.Selected, call.Index == 0);
        // The brush brings the background and the pen the text colour; the maroon set above
        // applies to the selected item only.
        EXPECT_EQ(call.Brush, call.Selected ? RGB(219, 238, 235) : ColorToRGB(clWindow));
        EXPECT_EQ(call.Pen, call.Selected ? clMaroon : ColorToRGB(clWindowText));
    }
    // Every pixel of the selected row is still green, so neither the gradient nor the text was
    // added around the owner's call.
    EXPECT_EQ(CountPixels(image, first, RGB(0, 255, 0)), first.width() * first.height())
        << "nothing else drawn";
}

TEST(FancyComboBox, EditPartShowsTheCurrentItemOrNothing)
{
    TFancyComboBox box;
    box.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    box.resize(160, box.sizeHint().height());
    const QRect edit = EditField(box);
    ASSERT_GT(edit.width(), 20);
    const QRect inner = edit.adjusted(1, 1, -1, -1);
    const int area = inner.width() * inner.height();

    // Adding items to an empty combo box makes the first one current, so the empty selection has
    // to be set explicitly.
    box.setCurrentIndex(-1);
    EXPECT_EQ(CountPixels(Grabbed(box), inner, ColorToRGB(clWindow)), area)
        << "no selection: an empty edit part";
    box.setCurrentIndex(0);
    EXPECT_LT(CountPixels(Grabbed(box), inner, ColorToRGB(clWindow)), area) << "the item's text";
}

TEST(FancyComboBox, ItemsOfTheListAreSixteenPixelsAndPaintedAsTheListBoxDoes)
{
    TFancyComboBox box;
    box.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    EXPECT_EQ(box.ItemHeight(), 16);

    QImage image = FilledImage(100, 16, clFuchsia);
    // The item painter is called directly on an image, without a popup; the fuchsia ground would
    // show in the checked corners if the bar did not reach them.
    QPainter painter(&image);
    box.DrawItem(painter, 1, QRect(0, 0, 100, 16), TOwnerDrawStateFlag::odSelected);
    // Painting has to end before the image is read.
    painter.end();
    EXPECT_EQ(PixelAt(image, 0, 15), RGB(209, 222, 220));
    EXPECT_TRUE(Near(PixelAt(image, 0, 0), RGB(248, 250, 250), 3));
}

// The list is made when it first opens, with the control's painter and item height.
TEST(FancyComboBox, ItsListOpensAtAClickWithTheItemsPaintedAsTheListBoxDoes)
{
    TFancyComboBox box;
    box.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    box.resize(160, box.sizeHint().height());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    QAbstractItemView* list = box.view();
    // The list lives in a popup window of its own, so it is that window, not the box, that must be
    // exposed before geometry and pixels mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect first = list->visualRect(box.model()->index(0, 0));
    const QRect second = list->visualRect(box.model()->index(1, 0));
    EXPECT_EQ(first.height(), 16);
    EXPECT_EQ(second.top(), first.bottom() + 1);
    const QImage image = list->viewport()->grab().toImage();
    // Item 0 is current because it was the first one added, and the bar marks it without a key or
    // mouse move in the list.
    EXPECT_EQ(PixelAt(image, first.left(), first.bottom()), RGB(209, 222, 220)) << "the current item's bar";
    EXPECT_EQ(PixelAt(image, second.left(), second.bottom()), ColorToRGB(clWindow));
    box.hidePopup();
}
