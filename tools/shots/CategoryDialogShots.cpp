/*
 * Brings up the category manager, its edit dialog and the picker in turn and shoots each while it
 * is visible. The edit dialog is a child of the manager and takes its category from the manager's
 * tree.
 */
#include "CategoryDialogShots.h"

#include "ShotSupport.h"

#include "BTreeView.h"
#include "dMainVL.h"
#include "fCategories.h"
#include "fEditCategory.h"
#include "fSelectCategories.h"

void ShootCategoryDialogs(TShooter& Shooter, QWidget* Parent)
{
    TfrmCategories manager(*dmMain, Parent);
    manager.show();
    Shooter.Shoot(manager, QStringLiteral("Lorvane-frmCategories.png"));
    TfrmEditCategory edit(*dmMain, &manager);
    // GetItem(0) is null when the tree is empty; the edit dialog is then shown without a category.
    if (const TBTreeViewNode* first = manager.tv->Nodes().GetItem(0))
        edit.EditCategory(first->Data.toInt());
    edit.show();
    Shooter.Shoot(edit, QStringLiteral("Lorvane-frmEditCategory.png"));
    edit.hide();
    manager.hide();

    TfrmSelectCategories picker(*dmMain, Parent);
    picker.show();
    picker.btnBrowseDownClick();
    Shooter.Shoot(picker, QStringLiteral("Lorvane-frmSelectCategories.png"));
    picker.hide();
}
