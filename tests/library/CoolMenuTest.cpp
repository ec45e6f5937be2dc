/*
 * Checks how TCoolPopupMenu and TCoolMenu measure, paint and colour their items, with a plain
 * QMenu beside them where the system's own sizes matter. AddItems fills a menu with the same four
 * items, so indexes 0 to 3 mean the same in the tests that use it. HookItems takes up the items
 * present when it runs, so it comes after they are added. The menu is then resized to its size
 * hint, because item rectangles and painted pixels depend on that layout.
 */
#include "CoolMenu.h"

#include "GuiTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The pen colour a menu has until it is given another; it also frames the selected item.
const TColor Pen = RGB(49, 105, 198);

// A popup menu of four items: Open (with a shortcut), a separator, Close (disabled), Show (checked).
template <typename Menu> void AddItems(Menu& M)
{
    QAction* open = M.addAction(QStringLiteral("&Open"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    M.addSeparator();
    M.addAction(QStringLiteral("Close"))->setEnabled(false);
    QAction* show = M.addAction(QStringLiteral("Show"));
    show->setCheckable(true);
    show->setChecked(true);
}

QImage GrabMenu(QMenu& Menu)
{
    // The size hint gives each item its full rectangle, so callers can read actionGeometry after
    // the grab and find the same places in the image.
    Menu.resize(Menu.sizeHint());
    return Grabbed(Menu);
}
} // namespace

TEST(CoolMenuMeasure, WidthsAndHeightsOfTheTwoMenus)
{
    TCoolMenu bar;
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    QAction* item = file->addAction(QStringLiteral("Open"));
    TCoolPopupMenu popup;
    QAction* popupItem = popup.addAction(QStringLiteral("Open"));

    // MeasureItem takes the system's size and changes it in place. The width is scaled by 1.1, so
    // 50 becomes 55, and items outside the bar get 24 more, which makes 79. The height grows by 2,
    // from 17 to 19.
    const struct
    {
        const char* Name;
        std::function<void(int&, int&)> Measure;
        int Width;
    } cases[] = {
        {"top-level item", [&](int& w, int& h) { bar.MeasureItem(file->menuAction(), w, h); }, 55},
        {"drop-down item", [&](int& w, int& h) { bar.MeasureItem(item, w, h); }, 79},
        {"popup item", [&](int& w, int& h) { popup.MeasureItem(popupItem, w, h); }, 79},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set again for each case, since the previous call has overwritten both values.
        int width = 50;
        int height = 17;
        c.Measure(width, height);
        EXPECT_EQ(width, c.Width);
        EXPECT_EQ(height, 19);
    }
    // Halves round to the even neighbour: 25 x 1.1 = 27.5 gives 28, 35 x 1.1 = 38.5 gives 38.
    int width = 25;
    int height = 0;
    popup.MeasureItem(popupItem, width, height);
    EXPECT_EQ(width, 28 + 24);
    width = 35;
    popup.MeasureItem(popupItem, width, height);
    EXPECT_EQ(width, 38 + 24);
}

TEST(CoolMenuMeasure, ItemsAreTwoPixelsTallerThanTheSystemsOnes)
{
    QMenu plain;
    AddItems(plain);
    TCoolPopupMenu cool;
    AddItems(cool);
    cool.HookItems();
    plain.resize(plain.sizeHint());
    cool.resize(cool.sizeHint());
    ASSERT_EQ(plain.actions().size(), cool.actions().size());
    for (int i = 0; i < plain.actions().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cool.actionGeometry(cool.actions()[i]).height(),
                  plain.actionGeometry(plain.actions()[i]).height() + 2)
            << "separators too";
    }
    // Text widths depend on the font, so only the direction is checked here, not an exact number.
    EXPECT_GT(cool.sizeHint().width(), plain.sizeHint().width());
}

TEST(CoolMenuMeasure, ItemsAddedAfterHookingKeepTheSystemsSizeUntilHooked)
{
    // Adding an existing action does not hand over its ownership, so each one gets the menu as its
    // parent, which deletes it.
    const auto addLate = [](QWidget& Menu) {
        Menu.addAction(new QAction(QStringLiteral("Added later"), &Menu));
        Menu.addAction(new QAction(QStringLiteral("Show"), &Menu)); // the text of a hooked item
    };
    QMenu plain;
    AddItems(plain);
    addLate(plain);
    TCoolPopupMenu cool;
    AddItems(cool);
    cool.HookItems();
    // These land at indexes 4 and 5, after HookItems has run. Index 5 has the same text as index
    // 3, so hooking by text instead of by action would show up as a wrong height.
    addLate(cool);
    plain.resize(plain.sizeHint());
    cool.resize(cool.sizeHint());
    const auto height = [](QMenu& Menu, int Index) {
        return Menu.actionGeometry(Menu.actions()[Index]).height();
    };
    EXPECT_EQ(height(cool, 0), height(plain, 0) + 2) << "hooked";
    EXPECT_EQ(height(cool, 3), height(plain, 3) + 2) << "hooked, the same text as a later one";
    EXPECT_EQ(height(cool, 4), height(plain, 4)) << "added later";
    EXPECT_EQ(height(cool, 5), height(plain, 5)) << "added later with a hooked item's text";

    // The second call takes up the two late items. The menu is resized again because its size hint
    // has grown with them.
    cool.HookItems();
    cool.resize(cool.sizeHint());
    EXPECT_EQ(height(cool, 4), height(plain, 4) + 2);
    EXPECT_EQ(height(cool, 5), height(plain, 5) + 2);
}

TEST(CoolMenuPaint, PopupItemsInTheirStates)
{
    // Stays in force to the end of the test, so the menu is painted and the expected column colour
    // computed under the same depth.
    ScopedScreenDepth depth(16);
    TCoolPopupMenu menu;
    AddItems(menu);
    menu.HookItems();
    QAction* open = menu.actions()[0];
    menu.resize(menu.sizeHint());
    menu.setActiveAction(open);
    const QImage image = GrabMenu(menu);
    const TColor background = ColorToRGB(MenuBackgroundColor);
    const TColor column = GreyColor(DarkenSysColor(clMenu, 16));

    const QRect selected = menu.actionGeometry(open);
    // QRect's right and bottom are the last pixels inside the rectangle, so these two probes are
    // opposite corners of the frame.
    EXPECT_EQ(PixelAt(image, selected.left(), selected.top()), Pen) << "frame of the selected item";
    EXPECT_EQ(PixelAt(image, selected.right(), selected.bottom()), Pen);

    const QRect separator = menu.actionGeometry(menu.actions()[1]);
    // Two pixels in lies within the icon column and 40 lies past it. There the grey line runs at
    // half height, with plain background at the top.
    EXPECT_EQ(PixelAt(image, separator.left() + 2, separator.top()), column) << "flat icon column";
    EXPECT_EQ(PixelAt(image, separator.left() + 40, separator.top() + separator.height() / 2),
              RGB(128, 128, 128));
    EXPECT_EQ(PixelAt(image, separator.left() + 40, separator.top()), background);

    const QRect shown = menu.actionGeometry(menu.actions()[3]);
    // The 12 is centred in the item's height: an item 20 pixels high would be probed (20 - 12) / 2
    // + 1 = 5 pixels below its top.
    EXPECT_EQ(PixelAt(image, shown.left() + 14, shown.top() + (shown.height() - 12) / 2 + 1), RGB(0, 128, 0))
        << "green tick";
}

TEST(CoolMenuPaint, OwnPainterReplacesTheBuiltInOneForHookedItemsOnly)
{
    TCoolPopupMenu menu;
    AddItems(menu);
    QList<QAction*> painted;
    // Fills the whole item rectangle, so an item that reaches this painter cannot be mistaken for
    // one drawn by the system.
    menu.OnDrawMenuItem = [&](QAction* Item, QPainter& Canvas, const QRect& Rect, TOwnerDrawState) {
        painted.append(Item);
        Canvas.fillRect(Rect, Qt::green);
    };
    GrabMenu(menu);
    EXPECT_TRUE(painted.isEmpty()) << "nothing hooked yet";

    menu.HookItems();
    QAction* late = menu.addAction(QStringLiteral("Added later"));
    const QImage image = GrabMenu(menu);
    // One call for each hooked item in a single grab, the separator included.
    EXPECT_EQ(painted.size(), 4);
    EXPECT_FALSE(painted.contains(late)) << "drawn by the system until HookItems runs again";
    const QRect lateRect = menu.actionGeometry(late);
    EXPECT_NE(PixelAt(image, lateRect.center().x(), lateRect.center().y()), RGB(0, 255, 0));

    painted.clear();
    menu.HookItems();
    GrabMenu(menu);
    EXPECT_TRUE(painted.contains(late));
}

TEST(CoolMenuPaint, MainMenuDrawsItsDropDownsWithTheIconColumnAndItsBarWithout)
{
    ScopedScreenDepth depth(16);
    TCoolMenu bar;
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    AddItems(*file);
    QMenu* recent = file->addMenu(QStringLiteral("Recent"));
    recent->addAction(QStringLiteral("One"));
    bar.HookItems();
    EXPECT_EQ(file->style(), bar.style());
    EXPECT_EQ(recent->style(), bar.style()) << "sub-menus at any depth";

    const TColor column = GreyColor(DarkenSysColor(clMenu, 16));
    const QImage dropDown = GrabMenu(*file);
    // Index 1 is the separator, which has no icon or text to cover the column.
    const QRect first = file->actionGeometry(file->actions()[1]);
    EXPECT_EQ(PixelAt(dropDown, first.left() + 1, first.top()), column);

    bar.resize(300, bar.sizeHint().height());
    const QImage barImage = Grabbed(bar);
    const QRect item = bar.actionGeometry(file->menuAction());
    ASSERT_FALSE(item.isEmpty());
    // The same spot in a drop-down would show the icon column.
    EXPECT_EQ(PixelAt(barImage, item.left() + 1, item.top() + 1), ColorToRGB(MenuBackgroundColor));
}

TEST(CoolMenuColors, SetOnEveryCoolMenuTheOwnerHolds)
{
    QWidget form;
    auto* bar = new TCoolMenu(&form);
    auto* panel = new QWidget(&form);
    // Held by the panel and not by the form itself, so the search has to go deeper than direct
    // children.
    auto* popup = new TCoolPopupMenu(panel);
    auto* plain = new QMenu(&form);
    plain->setObjectName(QStringLiteral("plain"));
    SetCoolMenuColors(&form, clRed, clYellow);
    EXPECT_EQ(bar->PenColor(), clRed);
    EXPECT_EQ(bar->BrushColor(), clYellow);
    EXPECT_EQ(popup->PenColor(), clRed);
    EXPECT_EQ(popup->BrushColor(), clYellow);

    QWidget empty;
    EXPECT_NO_THROW(SetCoolMenuColors(&empty, clRed, clYellow));
    EXPECT_NO_THROW(SetCoolMenuColors(nullptr, clRed, clYellow));
}

TEST(CoolMenuColors, SetOnTheMenusOfAListThatNoWidgetHolds)
{
    // An object that is no widget keeps its menus as members.
    struct Module : QObject
    {
        // A member has no QObject parent, so a search through the module's children cannot find
        // these menus.
        TCoolPopupMenu popCategories;
        TCoolPopupMenu popFolderFiles;
        TCoolPopupMenu popOther;
    } module;
    SetCoolMenuColors(&module, clRed, clYellow);
    EXPECT_NE(module.popCategories.PenColor(), clRed) << "no widget children to find";

    // The null entry is passed over and the menu after it still gets its colours.
    SetCoolMenuColors({&module.popCategories, nullptr, &module.popFolderFiles}, clRed, clYellow);
    for (const TCoolPopupMenu* menu : {&module.popCategories, &module.popFolderFiles}) {
        EXPECT_EQ(menu->PenColor(), clRed);
        EXPECT_EQ(menu->BrushColor(), clYellow);
    }
    EXPECT_EQ(module.popOther.PenColor(), Pen) << "only the menus listed";
}

TEST(CoolMenu, TheMenuBarStaysInItsWindow)
{
    QWidget form;
    TCoolMenu bar(&form);
    // On a desktop with one shared menu bar, a native bar would leave the window.
    EXPECT_FALSE(bar.isNativeMenuBar());
}
