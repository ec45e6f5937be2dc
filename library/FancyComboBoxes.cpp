/*
 * Draws the items of a combo box and a list box through one shared painter. A list view calls the
 * delegate, which translates Qt's style state and calls back into the control's DrawItem; that
 * looks up the text and hands it to PaintItem. The combo box's edit part reaches DrawItem from
 * paintEvent instead. The setters of the look store their value and call LookChanged, where each
 * control repaints itself and, after a new item height, lays its rows out again.
 */
#include "FancyComboBoxes.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {
// The brush of a selected item, for painters of their own.
const TColor SelectedBrush = RGB(219, 238, 235);

TOwnerDrawState StateOf(const QStyleOptionViewItem& Option)
{
    TOwnerDrawState state;
    if (Option.state & QStyle::State_Selected)
        state |= TOwnerDrawStateFlag::odSelected;
    if (Option.state & QStyle::State_HasFocus)
        state |= TOwnerDrawStateFlag::odFocused;
    // Qt flags the enabled state and the draw state flags the disabled one, so this test is
    // inverted.
    if (!(Option.state & QStyle::State_Enabled))
        state |= TOwnerDrawStateFlag::odDisabled;
    return state;
}

// Hands the items of a list view to the control's painter, ItemHeight pixels high.
class TFancyItemDelegate final : public QStyledItemDelegate
{
public:
    using TPaint = std::function<void(QPainter&, int, const QRect&, TOwnerDrawState)>;

    TFancyItemDelegate(TPaint Paint, std::function<int()> ItemHeight, QObject* Parent)
        : QStyledItemDelegate(Parent), FPaint(std::move(Paint)), FItemHeight(std::move(ItemHeight))
    {
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The view uses one painter for its items, so the brush and pen set for this one must not
        // carry over to the next.
        Painter->save();
        FPaint(*Painter, Index.row(), Option.rect, StateOf(Option));
        Painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The width still follows the item's text. The height is asked for at each call, so a new
        // item height needs another layout but no new delegate.
        return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), FItemHeight());
    }

private:
    // The callbacks capture the control, which is also the delegate's parent and so deletes it.
    TPaint FPaint;
    std::function<int()> FItemHeight;
};
} // namespace

// --- the shared look --------------------------------------------------------------------------------

void TFancyItemLook::SetStartColorHi(TColor Value)
{
    FStartColorHi = Value;
    LookChanged(false);
}

void TFancyItemLook::SetEndColorHi(TColor Value)
{
    FEndColorHi = Value;
    LookChanged(false);
}

void TFancyItemLook::SetFontColorHi(TColor Value)
{
    FFontColorHi = Value;
    LookChanged(false);
}

void TFancyItemLook::SetItemHeight(int Value)
{
    FItemHeight = Value;
    // The view keeps the row positions of its last layout, so a repaint alone would leave the rows
    // at their old height.
    LookChanged(true);
}

void TFancyItemLook::PaintItem(QWidget* Control, const QString& Text, QPainter& Canvas, int Index,
                               const QRect& Rect, TOwnerDrawState State) const
{
    const bool selected = State.testFlag(TOwnerDrawStateFlag::odSelected);
    const QColor brush = selected ? ToQColor(SelectedBrush) : Control->palette().color(QPalette::Base);
    const QColor pen = selected ? ToQColor(FFontColorHi) : Control->palette().color(QPalette::Text);
    Canvas.setBrush(brush);
    Canvas.setPen(pen);
    // The handler replaces all the painting below, the background included, so it has to fill Rect
    // itself.
    if (OnDrawItem) {
        OnDrawItem(Control, Index, Canvas, Rect, State);
        return;
    }
    // The gradient's bottom is one less than the top plus the height: a row at y 16 that is 16
    // high passes 16 and 31.
    if (selected)
        FillGradient(Canvas,
                     MakeRect(Rect.x(), Rect.y(), Rect.x() + Rect.width(), Rect.y() + Rect.height() - 1),
                     FStartColorHi, FEndColorHi, false);
    else
        Canvas.fillRect(Rect, brush);
    // Without an item, as in a combo box with no current entry, just the background is painted.
    if (Index < 0)
        return;
    // Set again so that the text colour does not depend on the pen FillGradient leaves behind.
    Canvas.setPen(pen);
    Canvas.drawText(QRect(Rect.x() + 2, Rect.y(), Rect.width() - 2, Rect.height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
}

// --- combo box ------------------------------------------------------------------------------------

TFancyComboBox::TFancyComboBox(QWidget* Parent) : QComboBox(Parent) {}

void TFancyComboBox::showPopup()
{
    // The drop-down list is made with its painter when it first opens: a window's start makes every
    // combo box it has, and most of them stay closed.
    if (!FListPainted) {
        // Must come before the base class opens the list, since the rows are measured through the
        // delegate's sizeHint.
        setItemDelegate(
            new TFancyItemDelegate([this](QPainter& Canvas, int Index, const QRect& Rect,
                                          TOwnerDrawState State) { DrawItem(Canvas, Index, Rect, State); },
                                   [this] { return ItemHeight(); }, this));
        FListPainted = true;
    }
    QComboBox::showPopup();
}

void TFancyComboBox::LookChanged(bool Relayout)
{
    // Before the first opening there is nothing to lay out again: the delegate will read the
    // height current at that time.
    if (Relayout && FListPainted)
        view()->doItemsLayout();
    update();
}

void TFancyComboBox::DrawItem(QPainter& Canvas, int Index, const QRect& Rect, TOwnerDrawState State)
{
    PaintItem(this, Index >= 0 ? itemText(Index) : QString(), Canvas, Index, Rect, State);
}

void TFancyComboBox::paintEvent(QPaintEvent*)
{
    // The frame and the arrow as usual; the edit part is the current item, drawn selected while the
    // control has the focus.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style draws neither of them beneath what DrawItem
    // paints.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect edit =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    TOwnerDrawState state = TOwnerDrawStateFlag::odComboBoxEdit;
    if (hasFocus())
        state |= TOwnerDrawStateFlag::odSelected | TOwnerDrawStateFlag::odFocused;
    if (!isEnabled())
        state |= TOwnerDrawStateFlag::odDisabled;
    painter.save();
    DrawItem(painter, currentIndex(), edit, state);
    painter.restore();
}

// --- list box -------------------------------------------------------------------------------------

TFancyListBox::TFancyListBox(QWidget* Parent) : QListWidget(Parent)
{
    setItemDelegate(
        new TFancyItemDelegate([this](QPainter& Canvas, int Index, const QRect& Rect,
                                      TOwnerDrawState State) { DrawItem(Canvas, Index, Rect, State); },
                               [this] { return ItemHeight(); }, this));
}

void TFancyListBox::LookChanged(bool Relayout)
{
    if (Relayout)
        doItemsLayout();
    // The items are painted on the viewport, a child widget, so the update has to go there and not
    // to the list box itself.
    viewport()->update();
}

void TFancyListBox::DrawItem(QPainter& Canvas, int Index, const QRect& Rect, TOwnerDrawState State)
{
    // item() gives null for an index outside the list, which is then painted with an empty text.
    const QListWidgetItem* entry = item(Index);
    PaintItem(this, entry ? entry->text() : QString(), Canvas, Index, Rect, State);
}
