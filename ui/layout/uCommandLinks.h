#pragma once

// The toolbar buttons and the task pane's labels run menu items of the main window and of its entry
// browser, found by their object names, and share one set of enabling rules over the states of the
// main window's entry list, side browser and monitored folder.

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QWidget;

// One menu command: the item's name and, where the item runs a named action of its own, that action's
// name (looked for when no item of the first name exists), in the main window or in its entry browser.
struct TCommandRef
{
    QString Item;
    QString Action;
    bool OfEntryBrowser = false;

    bool IsEmpty() const { return Item.isEmpty() && Action.isEmpty(); }
};

// What the enabling rules read, taken once per refresh of the command states.
struct TCommandStates
{
    int ResultCount = 0;
    int Marked = 0;
    bool HasCurrentEntry = false;
    bool FolderHasData = false; // the monitored folder holds a file that is not empty
    int VisibleBrowser = 0;     // 0 none, 1 categories, 2 books, 3 bookmark sets
    bool TrayIconOn = false;    // "Show tray bar icon" is on and the desktop has a tray
};

enum class TCommandRule
{
    Always,
    CurrentEntry,           // a current entry in the list
    Rows,                   // the list has rows
    NotCategoriesWithEntry, // a current entry, and the category browser does not show
    Folder,                 // the monitored folder holds data
    FolderWithEntry,        // that, and a current entry
    Marked,                 // at least one marked entry
    TwoMarked,              // at least two
    MarkedInBookmarkSet,    // marked entries while the bookmark-set browser shows
    Categories,             // the category browser shows
    TrayIcon,               // the tray icon is on: the setting, on a desktop with a tray
    Sort,                   // not in a bookmark set, and the sort item carries no check mark
};

// Whether Rule holds; Item is the command's menu item (its check mark for Sort).
bool RuleHolds(TCommandRule Rule, const TCommandStates& States, const QAction* Item);
// Whether clicking Item runs it: it exists and is enabled. A hidden item is judged by its rule alone,
// since hiding is not disabling.
bool CommandUsable(const QAction* Item);

// Finds the menu items of the main window and of its entry browser by name.
class TCommandLinks final
{
public:
    TCommandLinks(QWidget& Window, std::function<QWidget*()> EntryBrowser)
        : FWindow(Window), FEntryBrowser(std::move(EntryBrowser))
    {
    }
    // The item (or the menu's own item for a submenu of that name); null when there is none. An item of
    // the main window is never one of an entry browser inside it.
    QAction* Find(const TCommandRef& Ref) const;

private:
    QWidget& FWindow;
    std::function<QWidget*()> FEntryBrowser;
};

// One command as a button or a label holds it: found on first use and again while it is missing.
class TCommandLink final
{
public:
    TCommandLink() = default;
    TCommandLink(TCommandRef Ref, TCommandRule Rule) : FRef(std::move(Ref)), FRule(Rule) {}

    QAction* Resolve(const TCommandLinks& Links);
    const TCommandRef& Ref() const noexcept { return FRef; }
    TCommandRule Rule() const noexcept { return FRule; }
    // The rule holds and the item can run.
    bool Enabled(const TCommandLinks& Links, const TCommandStates& States);
    // Runs the item's command, as picking it in its menu does; nothing when it is missing or disabled.
    void Run(const TCommandLinks& Links);

private:
    TCommandRef FRef;
    TCommandRule FRule = TCommandRule::Always;
    QPointer<QAction> FItem;
};
