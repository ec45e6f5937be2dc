/*
 * Paints and sizes the items of a menu bar or popup menu through a proxy style rather than through
 * the menus' own paint code. Both menu classes build a TCoolMenuStyle around their DrawItem and a
 * measuring function and set it on themselves when constructed. HookItems then walks the item
 * tree, puts a mark property on the items, shares the style with the drop-downs and makes the
 * menus lay out again. The style looks for that mark when it paints or sizes and leaves unmarked
 * items to the base style, so items added later look ordinary until HookItems runs again.
 */
#include "CoolMenu.h"

#include "ProgramStyle.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSet>
#include <QStyleOption>

#include <cmath>

namespace {
// Marks an item that HookItems has handed to an owner-drawn menu.
const char* const HookedProperty = "lorvaneCoolMenuItem";

using TPaintItem =
    std::function<void(QAction* Item, QPainter& Canvas, const QRect& Rect, TOwnerDrawState State)>;
using TMeasureItem = std::function<void(bool TopLevel, int& Width, int& Height)>;

// A style over the application's own that paints hooked menu items with the menu's painter and
// sizes every item with the menu's measurer.
class TCoolMenuStyle final : public QProxyStyle
{
public:
    TCoolMenuStyle(TPaintItem Paint, TMeasureItem Measure, QObject* Owner)
        : QProxyStyle(NewControlBaseStyle()), FPaint(std::move(Paint)), FMeasure(std::move(Measure))
    {
        // QWidget::setStyle does not take ownership, so the menu becomes the parent of the style
        // and deletes it.
        setParent(Owner);
    }

    // Hooked items go to FPaint with the style's state translated into owner-draw flags. Items
    // without the mark, and elements not handled here, fall through to the base style at the end.
    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override
    {
        if (Element == CE_MenuItem || Element == CE_MenuBarItem) {
            const bool onBar = Element == CE_MenuBarItem;
            // The option does not say which action it describes, so the item is found from the
            // centre of its rectangle.
            QAction* item = ItemAt(Widget, Option->rect.center());
            if (item && item->property(HookedProperty).toBool()) {
                TOwnerDrawState state;
                if (!(Option->state & State_Enabled))
                    state |= TOwnerDrawStateFlag::odDisabled | TOwnerDrawStateFlag::odGrayed;
                // A highlighted item means odHotLight on the bar but odSelected in a drop-down. On
                // the bar odSelected comes from the sunken state instead, and both flags can be
                // set together.
                if (Option->state & State_Selected)
                    state |= onBar ? TOwnerDrawStateFlag::odHotLight : TOwnerDrawStateFlag::odSelected;
                if (onBar && (Option->state & State_Sunken))
                    state |= TOwnerDrawStateFlag::odSelected;
                if (item->isChecked())
                    state |= TOwnerDrawStateFlag::odChecked;
                // A painter callback may change pen, brush, font or clipping. Restoring the state
                // keeps such changes away from the arrow below and from items painted later.
                Painter->save();
                FPaint(item, *Painter, Option->rect, state);
                Painter->restore();
                // The system marks an item that opens a sub-menu, whoever paints the item.
                if (!onBar && item->menu()) {
                    // The arrow takes 10 pixels near the right edge: in a rectangle from x 0 with
                    // width 200, right() is 199 and the arrow covers 185 to 194. Its state is
                    // reduced to enabled, so it looks the same on a selected or disabled item. It
                    // is drawn after FPaint so that the item's background cannot cover it.
                    QStyleOption arrow = *Option;
                    arrow.rect =
                        QRect(Option->rect.right() - 14, Option->rect.top(), 10, Option->rect.height());
                    arrow.state = State_Enabled;
                    QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, Painter, Widget);
                }
                return;
            }
        } else if (Element == CE_MenuBarEmptyArea || Element == CE_MenuEmptyArea) {
            Painter->fillRect(Option->rect, ToQColor(MenuBackgroundColor));
            return;
        }
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }

    // A drop-down panel gets the background and a frame, the menu bar the background alone.
    // PE_FrameMenu draws just the outline, which leaves whatever is already painted inside it
    // intact.
    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget) const override
    {
        if (Element == PE_PanelMenu || Element == PE_PanelMenuBar) {
            Painter->fillRect(Option->rect, ToQColor(MenuBackgroundColor));
            if (Element == PE_PanelMenu)
                DrawFrame(*Painter, Option->rect);
            return;
        }
        if (Element == PE_FrameMenu) {
            DrawFrame(*Painter, Option->rect);
            return;
        }
        QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    }

    // The panel width must match the one-pixel outline of DrawFrame; at 0 the items would be laid
    // out over the frame.
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override
    {
        // A one-pixel frame around every drop-down.
        if (Metric == PM_MenuPanelWidth)
            return 1;
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }

    // The base style computes the ordinary size first and the measurer enlarges it, so an item
    // without the mark keeps the base result.
    QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                           const QWidget* Widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
        if ((Type == CT_MenuItem || Type == CT_MenuBarItem) && IsHookedItem(Widget, Option)) {
            int width = size.width();
            int height = size.height();
            FMeasure(Type == CT_MenuBarItem, width, height);
            size = QSize(width, height);
        }
        return size;
    }

private:
    // Whether the item that Option describes has been hooked. A size request names no item, so the
    // items of Widget that look like the option (kind, text, which may carry the shortcut after a
    // tab, check mark, enabled state) stand for it; all of them must be hooked.
    static bool IsHookedItem(const QWidget* Widget, const QStyleOption* Option)
    {
        const auto* option = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
        if (!option || !Widget)
            return false;
        const bool separator = option->menuItemType == QStyleOptionMenuItem::Separator;
        bool found = false;
        for (const QAction* item : Widget->actions()) {
            if (!item->isVisible() || item->isSeparator() != separator)
                continue;
            if (!separator && !LooksLike(*option, *item))
                continue;
            // One unhooked lookalike decides the answer for the whole group. Separators are
            // compared by kind alone, so a single new separator puts all visible separators of the
            // menu back to the base size until HookItems runs.
            if (!item->property(HookedProperty).toBool())
                return false;
            found = true;
        }
        return found;
    }

    static bool LooksLike(const QStyleOptionMenuItem& Option, const QAction& Item)
    {
        // The option text "Save\tCtrl+S" matches the action "Save"; "Save As" does not, because a
        // tab must follow the action's text.
        if (Option.text != Item.text() && !Option.text.startsWith(Item.text() + QLatin1Char('\t')))
            return false;
        if (Option.menuItemType == QStyleOptionMenuItem::SubMenu && !Item.menu())
            return false;
        if (bool(Option.state & State_Enabled) != Item.isEnabled())
            return false;
        // Only a drop-down's items report their check mark.
        if (Option.checkType != QStyleOptionMenuItem::NotCheckable &&
            (!Item.isCheckable() || Option.checked != Item.isChecked()))
            return false;
        return true;
    }

    // QMenu and QMenuBar each have their own actionAt, hence the two casts. For another widget, or
    // none, the result is null and drawControl uses the base style.
    static QAction* ItemAt(const QWidget* Widget, QPoint Point)
    {
        if (const auto* menu = qobject_cast<const QMenu*>(Widget))
            return menu->actionAt(Point);
        if (const auto* bar = qobject_cast<const QMenuBar*>(Widget))
            return bar->actionAt(Point);
        return nullptr;
    }

    static void DrawFrame(QPainter& Painter, const QRect& Rect)
    {
        Painter.save();
        Painter.setPen(QColor(128, 128, 128));
        Painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height. A 100 by 50 area is therefore drawn as 99 by 49 to keep the right and bottom
        // lines inside it.
        Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
        Painter.restore();
    }

    TPaintItem FPaint;
    TMeasureItem FMeasure;
};

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double Value)
{
    // nearbyint follows the current rounding mode, which is to-even by default: 2.5 becomes 2 and
    // 3.5 becomes 4, where std::round would give 3 and 4.
    return static_cast<int>(std::nearbyint(Value));
}

// Width and Height come in as the base size and go out enlarged. A base size of 100 by 20 becomes
// 110 by 22 on the bar and 134 by 22 in a drop-down.
void MeasureMainMenuItem(bool TopLevel, int& Width, int& Height)
{
    Width = RoundHalfEven(Width * 1.1);
    Height += 2;
    if (!TopLevel)
        Width += 24;
}

// Gives the same size as MeasureMainMenuItem does for an item below the bar.
void MeasurePopupMenuItem(int& Width, int& Height)
{
    Width = RoundHalfEven(Width * 1.1) + 24;
    Height += 2;
}

// Marks every item below Actions and gives every drop-down menu the style; each menu once.
void HookActions(const QList<QAction*>& Actions, QStyle* Style, QSet<QMenu*>& Seen)
{
    for (QAction* item : Actions) {
        // The mark is set before the Seen test, so an item whose menu was already visited through
        // another item is still marked.
        item->setProperty(HookedProperty, true);
        QMenu* menu = item->menu();
        if (!menu || Seen.contains(menu))
            continue;
        // Inserting the menu before the recursion ends the walk even if a menu can be reached from
        // itself.
        Seen.insert(menu);
        if (menu->style() != Style)
            menu->setStyle(Style);
        HookActions(menu->actions(), Style, Seen);
    }
}
// The menus lay their items out anew (a new mark changes an item's size) and repaint.
void Remeasure(QWidget* Menu, const QSet<QMenu*>& DropDowns)
{
    // sendEvent delivers before it returns, so one event on the stack can serve the menus in turn.
    // Menu is left out of the loop because a popup menu is in its own set and would otherwise get
    // the event twice.
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(Menu, &changed);
    for (QMenu* dropDown : DropDowns)
        if (dropDown != Menu)
            QCoreApplication::sendEvent(dropDown, &changed);
}
} // namespace

// A handler replaces the built-in painter completely, though the style still adds the sub-menu
// arrow afterwards. The colours are read at each call, so changing them needs no new hooking.
void TCoolMenuLook::DrawItem(QAction* Item, QPainter& Canvas, const QRect& Rect, TOwnerDrawState State)
{
    if (OnDrawMenuItem)
        OnDrawMenuItem(Item, Canvas, Rect, State);
    else
        DrawCoolMenuItem(Item, Canvas, Rect, State, FPenColor, FBrushColor, clBlack);
}

TCoolMenu::TCoolMenu(QWidget* Parent) : QMenuBar(Parent)
{
    // The style calls DrawItem through the menu, so an OnDrawMenuItem assigned after construction
    // takes effect at the next paint.
    FStyle = new TCoolMenuStyle([this](QAction* Item, QPainter& Canvas, const QRect& Rect,
                                       TOwnerDrawState State) { DrawItem(Item, Canvas, Rect, State); },
                                MeasureMainMenuItem, this);
    setStyle(FStyle);
    // A global menu of the desktop would draw the items itself.
    setNativeMenuBar(false);
}

TCoolMenu::~TCoolMenu() = default;

void TCoolMenu::HookItems()
{
    QSet<QMenu*> seen;
    // Marking comes before Remeasure, because the sizes depend on the marks.
    HookActions(actions(), FStyle, seen);
    Remeasure(this, seen);
}

// An item directly on the bar counts as top level; any other gets the extra width of a drop-down
// item.
void TCoolMenu::MeasureItem(QAction* Item, int& Width, int& Height) const
{
    MeasureMainMenuItem(actions().contains(Item), Width, Height);
}

TCoolPopupMenu::TCoolPopupMenu(QWidget* Parent) : QMenu(Parent)
{
    // The top-level flag is ignored, since a popup menu has no bar items.
    FStyle =
        new TCoolMenuStyle([this](QAction* Item, QPainter& Canvas, const QRect& Rect,
                                  TOwnerDrawState State) { DrawItem(Item, Canvas, Rect, State); },
                           [](bool, int& Width, int& Height) { MeasurePopupMenuItem(Width, Height); }, this);
    setStyle(FStyle);
}

TCoolPopupMenu::~TCoolPopupMenu() = default;

void TCoolPopupMenu::HookItems()
{
    // The set starts with this menu, which already has the style from the constructor and is
    // walked by the call below.
    QSet<QMenu*> seen{this};
    HookActions(actions(), FStyle, seen);
    Remeasure(this, seen);
}

void TCoolPopupMenu::MeasureItem(QAction*, int& Width, int& Height) const
{
    MeasurePopupMenuItem(Width, Height);
}

// findChildren does not return Owner itself, so a menu passed as Owner keeps its own colours. The
// setters just store the values; an open menu shows them when it next repaints.
void SetCoolMenuColors(QObject* Owner, TColor PenColor, TColor BrushColor)
{
    if (!Owner)
        return;
    const auto setColors = [&](TCoolMenuLook* menu) {
        menu->SetPenColor(PenColor);
        menu->SetBrushColor(BrushColor);
    };
    for (TCoolMenu* menu : Owner->findChildren<TCoolMenu*>())
        setColors(menu);
    for (TCoolPopupMenu* menu : Owner->findChildren<TCoolPopupMenu*>())
        setColors(menu);
}

void SetCoolMenuColors(const QList<TCoolMenuLook*>& Menus, TColor PenColor, TColor BrushColor)
{
    for (TCoolMenuLook* menu : Menus)
        if (menu) {
            menu->SetPenColor(PenColor);
            menu->SetBrushColor(BrushColor);
        }
}
