#include "uCommandLinks.h"

#include "fEntryBrowser.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {
// The first object of type T named Name below Parent, in the order of findChildren (each child before
// its own children). With OutsideBrowsers the walk does not enter an entry browser. It stops at the
// first one: the window holds thousands of objects, and a refresh of the command states looks up
// dozens of names.
template <typename T> T* FirstNamed(const QObject& Parent, const QString& Name, bool OutsideBrowsers)
{
    for (QObject* child : Parent.children()) {
        if (auto* found = qobject_cast<T*>(child); found && child->objectName() == Name)
            return found;
        if (OutsideBrowsers && qobject_cast<const TfrmEntryBrowser*>(child))
            continue;
        if (T* found = FirstNamed<T>(*child, Name, OutsideBrowsers))
            return found;
    }
    return nullptr;
}

// The item named Name under Root: an action of that name, else the own item of a submenu of that name.
// With OutsideBrowsers, items inside an entry browser under Root do not count.
QAction* FindNamed(const QObject& Root, const QString& Name, bool OutsideBrowsers)
{
    if (Name.isEmpty())
        return nullptr;
    if (QAction* item = FirstNamed<QAction>(Root, Name, OutsideBrowsers))
        return item;
    QMenu* menu = FirstNamed<QMenu>(Root, Name, OutsideBrowsers);
    return menu ? menu->menuAction() : nullptr;
}
} // namespace

bool RuleHolds(TCommandRule Rule, const TCommandStates& States, const QAction* Item)
{
    switch (Rule) {
    case TCommandRule::Always:
        return true;
    case TCommandRule::CurrentEntry:
        return States.HasCurrentEntry;
    case TCommandRule::Rows:
        return States.ResultCount > 0;
    case TCommandRule::NotCategoriesWithEntry:
        return States.VisibleBrowser != 1 && States.HasCurrentEntry;
    case TCommandRule::Folder:
        return States.FolderHasData;
    case TCommandRule::FolderWithEntry:
        return States.FolderHasData && States.HasCurrentEntry;
    case TCommandRule::Marked:
        return States.Marked > 0;
    case TCommandRule::TwoMarked:
        return States.Marked > 1;
    case TCommandRule::MarkedInBookmarkSet:
        return States.VisibleBrowser == 3 && States.Marked > 0;
    case TCommandRule::Categories:
        return States.VisibleBrowser == 1;
    case TCommandRule::TrayIcon:
        return States.TrayIconOn;
    case TCommandRule::Sort:
        return States.VisibleBrowser != 3 && !(Item && Item->isChecked());
    }
    return false;
}

bool CommandUsable(const QAction* Item)
{
    return Item && (Item->isEnabled() || !Item->isVisible());
}

QAction* TCommandLinks::Find(const TCommandRef& Ref) const
{
    if (Ref.OfEntryBrowser) {
        QWidget* browser = FEntryBrowser ? FEntryBrowser() : nullptr;
        if (!browser)
            return nullptr;
        QAction* item = FindNamed(*browser, Ref.Item, false);
        return item ? item : FindNamed(*browser, Ref.Action, false);
    }
    QAction* item = FindNamed(FWindow, Ref.Item, true);
    return item ? item : FindNamed(FWindow, Ref.Action, true);
}

QAction* TCommandLink::Resolve(const TCommandLinks& Links)
{
    if (!FItem && !FRef.IsEmpty())
        FItem = Links.Find(FRef);
    return FItem;
}

bool TCommandLink::Enabled(const TCommandLinks& Links, const TCommandStates& States)
{
    QAction* item = Resolve(Links);
    // A link that runs no menu item (the category tree's expand and collapse) goes by its rule alone.
    if (FRef.IsEmpty())
        return RuleHolds(FRule, States, nullptr);
    return CommandUsable(item) && RuleHolds(FRule, States, item);
}

void TCommandLink::Run(const TCommandLinks& Links)
{
    // A hidden item runs; a disabled one does not, whichever way it is reached.
    if (QAction* item = Resolve(Links); CommandUsable(item))
        item->trigger();
}
