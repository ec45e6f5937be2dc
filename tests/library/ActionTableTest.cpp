/*
 * Builds menus and actions from tables of rows and checks them as a user meets them, in a real
 * window with mouse clicks and keys. TMenuWindow supplies the active window, AddMenuRows or
 * AddActionRows fills it, ExpectItems compares the resulting items, and ChooseFromBar picks one by
 * its drawn position. The rows' handlers raise local counters, so a test sees both that an item
 * ran and that it ran just once. The pointers handed to the rows are filled while the table is
 * read and can be used only afterwards.
 */
#include "ActionTable.h"

#include "CoolMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// A window with a menu bar, shown and active, so its shortcuts and menus work as a user meets them.
struct TMenuWindow
{
    // Has to stay the first member: the bar and the focus widget are made as its children, and it
    // deletes them.
    QWidget Window;
    QMenuBar* Bar = new QMenuBar(&Window);
    QWidget* Focus = new QWidget(&Window);

    TMenuWindow()
    {
        auto* layout = new QVBoxLayout(&Window);
        layout->setMenuBar(Bar);
        layout->addWidget(Focus);
        // A plain widget accepts no focus by default, so without this setFocus would have no
        // effect and the keys of the tests would not arrive here.
        Focus->setFocusPolicy(Qt::StrongFocus);
        Window.resize(300, 200);
        Window.show();
        Window.activateWindow();
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        Focus->setFocus();
    }
};

// Opens Menu from the bar and clicks Item where it is drawn (once the bar, laid out again for the items
// added after the window showed, has room for the menu's title).
void ChooseFromBar(QMenuBar* Bar, QMenu* Menu, QAction* Item)
{
    // A function and not a stored rectangle, since the title's place changes while the bar is laid
    // out and has to be read afresh on each try.
    const auto title = [Bar, Menu] { return Bar->actionGeometry(Menu->menuAction()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !title().isEmpty() && Bar->rect().contains(title()); }));
    QTest::mouseClick(Bar, Qt::LeftButton, {}, title().center());
    ASSERT_TRUE(QTest::qWaitFor([Menu] { return Menu->isVisible(); }));
    // Read only once the menu is visible, when its items have their final places. The position is
    // relative to the menu, which is also the target of the click.
    const QRect at = Menu->actionGeometry(Item);
    ASSERT_FALSE(at.isEmpty());
    QTest::mouseClick(Menu, Qt::LeftButton, {}, at.center());
    // Waits for the menu to close, so that the next call does not click on a bar with a menu still
    // open.
    ASSERT_TRUE(QTest::qWaitFor([Menu] { return !Menu->isVisible(); }));
}

// What ExpectItems compares for one item. Keys is the shortcut as text, such as "Ctrl+O", and
// empty for none.
struct TShown
{
    QString Name;
    QString Caption;
    QString Hint;
    QString Keys;
    bool Separator;
};

// Compares the items by position, so a wrong order fails as well as a wrong text. The sizes are
// compared first because one index serves both lists.
void ExpectItems(const QWidget* Menu, const QList<TShown>& Expected)
{
    const QList<QAction*> items = Menu->actions();
    ASSERT_EQ(items.size(), Expected.size()) << Menu->objectName().toStdString();
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(Expected[i].Name.toStdString());
        EXPECT_EQ(items[i]->objectName(), Expected[i].Name);
        EXPECT_EQ(items[i]->text(), Expected[i].Caption);
        EXPECT_EQ(items[i]->statusTip(), Expected[i].Hint);
        EXPECT_EQ(items[i]->shortcut().toString(), Expected[i].Keys);
        EXPECT_EQ(items[i]->isSeparator(), Expected[i].Separator);
        // Each item belongs to the menu it shows in.
        EXPECT_EQ(items[i]->menu() ? items[i]->menu()->parent() : items[i]->parent(), Menu);
    }
}
} // namespace

TEST(ActionTable, RowsBecomeItemsInTheirOrderAndMenus)
{
    TMenuWindow w;
    QMenu* file = nullptr;
    QMenu* recent = nullptr;
    QAction* open = nullptr;
    QAction* line = nullptr;
    int opened = 0;
    // SubMenu opens a level and EndSubMenu returns to the one above. Recent therefore lands inside
    // File, miClose after its end is in File again, and miHide after the last end is on the bar
    // itself.
    AddMenuRows(w.Bar, {
                           SubMenu(u"miFile"_s, u"File"_s, &file, u"Files"_s),
                           {u"miOpen"_s, u"Open"_s, u"Opens a file"_s, QKeySequence(u"Ctrl+O"_s),
                            [&] { ++opened; }, &open},
                           MenuSeparator(u"N1"_s, &line),
                           SubMenu(u"miRecent"_s, u"Recent"_s, &recent),
                           {u"miFirst"_s, u"First"_s},
                           EndSubMenu(),
                           MenuSeparator(),
                           {u"miClose"_s, u"Close"_s, u"Closes the file"_s},
                           EndSubMenu(),
                           {u"miHide"_s, u"Hide!"_s, u"Hides the window"_s},
                       });
    ASSERT_NE(file, nullptr);
    ASSERT_NE(recent, nullptr);
    // The item that opens File has no object name here, as the row's name goes to the menu. The
    // option NameSubMenuItems in the next test names the item too.
    ExpectItems(w.Bar, {{QString(), u"File"_s, u"Files"_s, {}, false},
                        {u"miHide"_s, u"Hide!"_s, u"Hides the window"_s, {}, false}});
    ExpectItems(file, {{u"miOpen"_s, u"Open"_s, u"Opens a file"_s, u"Ctrl+O"_s, false},
                       {u"N1"_s, {}, {}, {}, true},
                       {QString(), u"Recent"_s, {}, {}, false},
                       {QString(), {}, {}, {}, true},
                       {u"miClose"_s, u"Close"_s, u"Closes the file"_s, {}, false}});
    ExpectItems(recent, {{u"miFirst"_s, u"First"_s, {}, {}, false}});
    EXPECT_EQ(file->objectName(), u"miFile"_s);
    EXPECT_EQ(recent->objectName(), u"miRecent"_s);
    EXPECT_EQ(file->title(), u"File"_s);
    EXPECT_EQ(w.Window.findChild<QAction*>(u"miOpen"_s), open);
    EXPECT_EQ(w.Window.findChild<QAction*>(u"N1"_s), line);

    // Chosen from its menu, and by its keys, which it takes itself.
    ChooseFromBar(w.Bar, file, open);
    EXPECT_EQ(opened, 1);
    // Sent to the focus widget and not to the menu, so the count rises only if the shortcut works
    // throughout the window.
    QTest::keyClick(w.Focus, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 2);
}

TEST(ActionTable, OptionsNameSubMenuItemsAndLeaveTheKeysToTheWindow)
{
    TMenuWindow w;
    QMenu* edit = nullptr;
    int selected = 0;
    AddMenuRows(w.Bar,
                {
                    SubMenu(u"miEdit"_s, u"Edit"_s, &edit),
                    {u"miSelectAll"_s, u"Select all"_s, {}, QKeySequence(u"Ctrl+A"_s), [&] { ++selected; }},
                    {u"miNothing"_s, u"Nothing"_s},
                    EndSubMenu(),
                },
                {.KeysShownOnly = true, .NameSubMenuItems = true});
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->menuAction()->objectName(), u"miEdit"_s);
    auto* all = edit->findChild<QAction*>(u"miSelectAll"_s);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->shortcut().toString(), u"Ctrl+A"_s);
    // A shortcut of this kind works only while the widget holding the action has the focus. The
    // keys are thus drawn in the menu but remain free for the control being used.
    EXPECT_EQ(all->shortcutContext(), Qt::WidgetShortcut);
    // The key shows in the menu but reaches the window's controls.
    QTest::keyClick(w.Focus, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected, 0);
    ChooseFromBar(w.Bar, edit, all);
    EXPECT_EQ(selected, 1);
}

TEST(ActionTable, AnItemThatRunsAnActionFollowsItsStates)
{
    TMenuWindow w;
    QObject list;
    QAction* sort = nullptr;
    QAction* view = nullptr;
    int sorted = 0;
    int viewed = 0;
    AddActionRows(&list,
                  {
                      {u"acSort"_s, u"Sort"_s, u"Sorts"_s, {}, [&] { ++sorted; }, &sort, nullptr, true},
                      {u"acView"_s, u"View"_s, {}, {}, [&] { ++viewed; }, &view},
                  });
    ASSERT_NE(sort, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(sort->parent(), &list);
    EXPECT_TRUE(sort->isCheckable());
    EXPECT_FALSE(view->isCheckable());
    // Disabled before any item exists, so the check below shows that a new item takes over the
    // state its action already has.
    view->setEnabled(false);

    QMenu* menu = nullptr;
    QAction* miSort = nullptr;
    QAction* miView = nullptr;
    AddMenuRows(w.Bar, {
                           SubMenu(u"miList"_s, u"List"_s, &menu),
                           {u"miSort"_s, u"By name"_s, {}, {}, {}, &miSort, sort},
                           {u"miView"_s, u"View"_s, {}, {}, {}, &miView, view},
                           EndSubMenu(),
                       });
    // The states the actions had when the items were made, and every change after.
    EXPECT_TRUE(miSort->isCheckable());
    EXPECT_FALSE(miView->isCheckable());
    EXPECT_FALSE(miView->isEnabled());
    view->setEnabled(true);
    EXPECT_TRUE(miView->isEnabled());
    sort->setChecked(true);
    EXPECT_TRUE(miSort->isChecked());
    // Unchecked again, so that the click below has to check it. Had the click acted twice, it
    // would end unchecked.
    sort->setChecked(false);

    // Chosen, the item runs its action once (which checks it, and the item with it).
    ChooseFromBar(w.Bar, menu, miSort);
    // One and not more: the setChecked calls above changed the state without running the handler.
    EXPECT_EQ(sorted, 1);
    EXPECT_TRUE(sort->isChecked());
    EXPECT_TRUE(miSort->isChecked());
    ChooseFromBar(w.Bar, menu, miView);
    EXPECT_EQ(viewed, 1);
    EXPECT_EQ(sorted, 1);
}

TEST(ActionTable, TheItemsRunUnderTheirReceiverAndEndWithIt)
{
    TMenuWindow w;
    // The receiver and the owner of the actions are separate objects, so that one can be deleted
    // while the other keeps the action alive.
    auto* window = new QObject;
    auto* list = new QObject;
    QAction* act = nullptr;
    QMenu* menu = nullptr;
    QAction* own = nullptr;
    QAction* standsFor = nullptr;
    int acted = 0;
    int owned = 0;
    AddActionRows(list, {{u"acAct"_s, u"Act"_s, QString(), NoKeys, [&] { ++acted; }, &act}}, window);
    AddMenuRows(w.Bar,
                {
                    SubMenu(u"miMenu"_s, u"Menu"_s, &menu),
                    {u"miOwn"_s, u"Own"_s, QString(), NoKeys, [&] { ++owned; }, &own},
                    {u"miAct"_s, u"Act"_s, QString(), NoKeys, nullptr, &standsFor, act},
                    EndSubMenu(),
                },
                {.Receiver = window});
    ChooseFromBar(w.Bar, menu, own);
    ChooseFromBar(w.Bar, menu, standsFor);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(acted, 1);
    // Gone with the receiver, the items run nothing, though they and the action are still there.
    delete window;
    // The items still open and click as before, but their connections ended with the receiver.
    // Without that, a handler could run after the object it works for is gone.
    ChooseFromBar(w.Bar, menu, own);
    ChooseFromBar(w.Bar, menu, standsFor);
    // Triggered directly as well, since the action's own handler was tied to the same receiver.
    act->trigger();
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(acted, 1);
    // It has no parent, so the test deletes it, and the action it owns goes with it.
    delete list;
}
