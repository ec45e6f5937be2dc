/*
 * Adds two bookmark sets through the program's open connection, then switches the main window's
 * side panel from browser to browser and opens the bookmark-set windows over it. Each one is shown
 * before it goes to the shooter, with show() and not a modal call, which would wait for a user.
 */
#include "SideBrowserShots.h"

#include "ShotSupport.h"

#include "dBookmarkSets.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "fBookBrowser.h"
#include "fBookmarkSetBrowser.h"
#include "fBookmarkSetManager.h"
#include "fCategoryBrowser.h"
#include "fEditBookmarkSet.h"
#include "fSelectBookmarkSet.h"
#include "uMainWindowInterfaces.h"

#include "system/Exceptions.h"

namespace {
// A missing form and a widget of another class both end in the exception, so the caller gets a
// reference to the form it named.
template <class T> T& SideBrowser(IMainWindowLayout& Layout, int Kind)
{
    ISideBrowserForm* form = Layout.SideBrowserForm(Kind);
    T* widget = form ? qobject_cast<T*>(form->Widget()) : nullptr;
    if (!widget)
        throw Exception(QStringLiteral("The side panel does not show browser %1").arg(Kind));
    return *widget;
}
} // namespace

void ShootSideBrowsers(TShooter& Shooter, QWidget& Window, IMainWindowLayout* Layout)
{
    IMainWindowLayout* layout = Layout;
    if (!layout || !dmConnection)
        throw Exception(QStringLiteral("The main window has no layout"));
    {
        // The block ends this data module before the first browser is shown.
        TdmBookmarkSets sets(*dmConnection);
        sets.CreateBookmarkSet(QStringLiteral("Trip to Venice"), QStringLiteral("Trains and hotels"));
        sets.CreateBookmarkSet(QStringLiteral("Release"), QStringLiteral("What to do before a release"));
    }

    layout->ShowSideBrowser(sbCategories);
    Shooter.Shoot(SideBrowser<TfrmCategoryBrowser>(*layout, sbCategories),
                  QStringLiteral("Lorvane-frmCategoryBrowser.png"));
    layout->ShowSideBrowser(sbBookmarkSets);
    Shooter.Shoot(SideBrowser<TfrmBookmarkSetBrowser>(*layout, sbBookmarkSets),
                  QStringLiteral("Lorvane-frmBookmarkSetBrowser.png"));
    layout->ShowSideBrowser(sbBooks);
    Shooter.Shoot(SideBrowser<TfrmBookBrowser>(*layout, sbBooks),
                  QStringLiteral("Lorvane-frmBookBrowser.png"));
    layout->ShowSideBrowser(sbCategories);

    TfrmBookmarkSetManager manager(*dmMain, &Window);
    manager.show();
    Shooter.Shoot(manager, QStringLiteral("Lorvane-frmBookmarkSetManager.png"));
    // Declared after its parent, so it is destroyed first; the other way round, the manager would
    // delete an object on the stack.
    TFrmEditBookmarkSet edit(&manager);
    edit.SetNewMode(true);
    edit.SetName(QStringLiteral("< New bookmark set >"));
    edit.show();
    Shooter.Shoot(edit, QStringLiteral("Lorvane-FrmEditBookmarkSet.png"));
    edit.hide();
    // Hiding does not pass through the manager's done(), which may ask about unsaved changes.
    manager.hide();

    TFrmSelectBookmarkSet select(*dmMain, &Window);
    select.show();
    Shooter.Shoot(select, QStringLiteral("Lorvane-FrmSelectBookmarkSet.png"));
    select.hide();
}
