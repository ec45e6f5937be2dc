/*
 * Builds Qt actions, submenus and separators from tables of rows. AddMenuRows goes through the
 * rows once with a stack of open menus, so the rows after a submenu row land in that submenu until
 * its end row closes it. AddActionRows makes the same actions without putting them into a menu.
 * What is made belongs to its Qt parent; the pointers a row names are filled in as plain
 * references and own nothing.
 */
#include "ActionTable.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>

namespace {
QAction* NewAction(const TActionRow& Row, QObject* Parent, const TMenuBuildOptions& Options)
{
    auto* action = new QAction(Row.Caption, Parent);
    action->setObjectName(Row.Name);
    action->setStatusTip(Row.Hint);
    if (!Row.Keys.isEmpty()) {
        action->setShortcut(Row.Keys);
        if (Options.KeysShownOnly)
            action->setShortcutContext(Qt::WidgetShortcut);
    }
    action->setCheckable(Row.Checkable || (Row.Runs && Row.Runs->isCheckable()));
    QObject* receiver = Options.Receiver ? Options.Receiver : Parent;
    if (QAction* runs = Row.Runs) {
        // Copies the state of runs now and again at each of its changes. setChecked emits toggled
        // but not triggered, so copying the state does not run runs again.
        const auto follow = [action, runs] {
            action->setEnabled(runs->isEnabled());
            action->setChecked(runs->isChecked());
        };
        follow();
        QObject::connect(runs, &QAction::changed, action, follow);
        QObject::connect(action, &QAction::triggered, receiver, [runs] { runs->trigger(); });
    }
    // Connected after the link to runs: a row with both Runs and Handler triggers Runs first, as
    // Qt calls slots in the order of their connection.
    if (Row.Handler)
        QObject::connect(action, &QAction::triggered, receiver, Row.Handler);
    if (Row.Item)
        *Row.Item = action;
    return action;
}

QMenu* NewSubMenu(QWidget* Into, const TActionRow& Row, const TMenuBuildOptions& Options)
{
    auto* menu = new QMenu(Row.Caption, Into);
    menu->setObjectName(Row.Name);
    if (Options.NameSubMenuItems)
        menu->menuAction()->setObjectName(Row.Name);
    menu->menuAction()->setStatusTip(Row.Hint);
    // QMenu and QMenuBar are both widgets, so adding the menu's own action works for either.
    Into->addAction(menu->menuAction());
    if (Row.Menu)
        *Row.Menu = menu;
    return menu;
}

QAction* NewSeparator(QWidget* Into, const TActionRow& Row)
{
    auto* separator = new QAction(Into);
    separator->setSeparator(true);
    separator->setObjectName(Row.Name);
    Into->addAction(separator);
    if (Row.Item)
        *Row.Item = separator;
    return separator;
}
} // namespace

TActionRow MenuSeparator(const QString& Name, QAction** Item)
{
    TActionRow row;
    row.Name = Name;
    row.Item = Item;
    row.Kind = TActionRowKind::Separator;
    return row;
}

TActionRow SubMenu(const QString& Name, const QString& Caption, QMenu** Menu, const QString& Hint)
{
    TActionRow row;
    row.Name = Name;
    row.Caption = Caption;
    row.Hint = Hint;
    row.Kind = TActionRowKind::SubMenu;
    row.Menu = Menu;
    return row;
}

TActionRow EndSubMenu()
{
    TActionRow row;
    row.Kind = TActionRowKind::EndSubMenu;
    return row;
}

void AddMenuRows(QWidget* Menu, std::initializer_list<TActionRow> Rows, const TMenuBuildOptions& Options)
{
    Q_ASSERT(qobject_cast<QMenu*>(Menu) || qobject_cast<QMenuBar*>(Menu));
    // The last entry is the menu being filled. Rows A, SubMenu S, B, EndSubMenu, C put B into S,
    // and A and C into Menu.
    QList<QWidget*> open{Menu};
    for (const TActionRow& row : Rows) {
        QWidget* into = open.back();
        switch (row.Kind) {
        case TActionRowKind::Item:
            into->addAction(NewAction(row, into, Options));
            break;
        case TActionRowKind::Separator:
            NewSeparator(into, row);
            break;
        case TActionRowKind::SubMenu:
            open.append(NewSubMenu(into, row, Options));
            break;
        case TActionRowKind::EndSubMenu:
            Q_ASSERT(open.size() > 1);
            // The outermost menu is not popped even where asserts are compiled out, so open.back()
            // stays valid.
            if (open.size() > 1)
                open.removeLast();
            break;
        }
    }
    Q_ASSERT(open.size() == 1);
}

void AddActionRows(QObject* Owner, std::initializer_list<TActionRow> Rows, QObject* Receiver)
{
    TMenuBuildOptions options;
    options.Receiver = Receiver;
    for (const TActionRow& row : Rows) {
        Q_ASSERT(row.Kind == TActionRowKind::Item);
        NewAction(row, Owner, options);
    }
}
