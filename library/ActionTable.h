#pragma once

// Menus and action lists from tables: one row per item, in the order the items show. A row names its
// item (the object name the windows and tests find it by), gives its caption, its hint (the status
// tip), its keys and what it runs; the builder makes the items from the rows and keeps each where the
// row says.
//
//     AddMenuRows(popEntries, {
//         {u"miOpen"_s, u"Open"_s, u"Opens the highlighted file"_s, {}, [this] { Open(); }, &miOpen},
//         MenuSeparator(u"N1"_s),
//         SubMenu(u"miSelect"_s, u"Select..."_s, &miSelect),
//         {u"miSelectAll"_s, u"All"_s, u"Selects all files"_s, QKeySequence(u"Ctrl+A"_s), ...},
//         {u"miClose"_s, u"Close"_s, QString(), NoKeys, [this] { Close(); }},
//         EndSubMenu(),
//     });

#include <QKeySequence>
#include <QString>

#include <functional>
#include <initializer_list>

class QAction;
class QMenu;
class QObject;
class QWidget;

enum class TActionRowKind
{
    Item,      // an action: a menu item, or an action of a list
    Separator, // a menu's separator line
    SubMenu,   // a sub-menu; the rows up to its EndSubMenu row are its items
    EndSubMenu
};

struct TActionRow
{
    QString Name{};
    QString Caption{};
    QString Hint{};
    QKeySequence Keys{};
    // Runs when the item is triggered; none for an item that only runs Runs (or nothing).
    std::function<void()> Handler{};
    // Where the made item is kept; none to keep it nowhere.
    QAction** Item = nullptr;
    // The action this item stands for: the item runs it and shows its enabled and checked states (and
    // is checkable when it is).
    QAction* Runs = nullptr;
    bool Checkable = false;
    TActionRowKind Kind = TActionRowKind::Item;
    // A sub-menu's row: where the made menu is kept.
    QMenu** Menu = nullptr;
};

// A row's handler that runs Method of Object.
template <class T> std::function<void()> Run(T* Object, void (T::*Method)())
{
    return [Object, Method] { (Object->*Method)(); };
}

// A row's keys when it has none.
inline const QKeySequence NoKeys{};

// A separator, named when Name is given.
TActionRow MenuSeparator(const QString& Name = {}, QAction** Item = nullptr);
// A sub-menu with this caption; its own item (in the menu above it) gets Hint.
TActionRow SubMenu(const QString& Name, const QString& Caption, QMenu** Menu = nullptr,
                   const QString& Hint = {});
TActionRow EndSubMenu();

struct TMenuBuildOptions
{
    // The keys of the items are shown beside them but taken by the window (its key preview), not by
    // the items (each item with keys is a widget shortcut), so one key has one definition.
    bool KeysShownOnly = false;
    // A sub-menu's own item gets the sub-menu's name too.
    bool NameSubMenuItems = false;
    // What the items' handlers, and their runs of the actions they stand for, are connected under (they
    // end with it): the window that owns the menu; the menu an item is in when none.
    QObject* Receiver = nullptr;
};

// Adds the rows' items to Menu (a QMenu or a QMenuBar), each a child of the menu it is in.
void AddMenuRows(QWidget* Menu, std::initializer_list<TActionRow> Rows,
                 const TMenuBuildOptions& Options = {});
// Makes the rows' actions, children of Owner and in no menu (an action list); only item rows. Their
// handlers are connected under Receiver (Owner when none).
void AddActionRows(QObject* Owner, std::initializer_list<TActionRow> Rows, QObject* Receiver = nullptr);
