#pragma once

class QWidget;
class TShooter;

// Pictures of the category dialogs over Parent and the demo database's categories: the manager
// ("Lorvane-frmCategories.png"), its edit dialog on the first category ("Lorvane-frmEditCategory.png")
// and the picker with its key list open ("Lorvane-frmSelectCategories.png"). Nothing is saved. Throws
// Exception when a file cannot be written.
void ShootCategoryDialogs(TShooter& Shooter, QWidget* Parent);
